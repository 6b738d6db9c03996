// What a conversion's result says to the person, in both front ends: the
// text of the box the desktop program shows (and pelavoro-convert prints),
// the reason behind a failure, what happens next, and the converter's exit
// status.
#pragma once

#include <string>
#include <string_view>

#include "conversion/ConvertLogFile.h"

namespace pelavoro {

// Exit statuses of pelavoro-convert.
inline constexpr int kExitFilesWritten = 0;
inline constexpr int kExitNotALog = 1;
inline constexpr int kExitBadDate = 2;
inline constexpr int kExitIoFailure = 3;
inline constexpr int kExitUsage = 64;
inline constexpr int kExitInternalError = 70;
inline constexpr int kExitHangup = 129;       // 128 + SIGHUP
inline constexpr int kExitInterrupted = 130;  // 128 + SIGINT
inline constexpr int kExitAlarm = 142;        // 128 + SIGALRM
inline constexpr int kExitTerminated = 143;   // 128 + SIGTERM

// What a stopped run over an earlier site of pages says of it.
inline constexpr std::string_view kEarlierPagesKept = "以前のページはそのままです.";
// What a re-run over an earlier site of pages says after its success when a
// stop came while the new pages were being put in place.
inline constexpr std::string_view kStopTooLate =
    "中止の指示は新しいページを置き始めた後に来たので, 最後まで置きました.";

inline constexpr std::string_view kNotALogMessage = "ログファイルではないようです.";
inline constexpr std::string_view kFilesWrittenMessage =
    "個のファイルを書き出しました.\r\n"
    "Outlook Express 5 を起動して任意のフォルダにドラッグ&&ドロップして下さい.";
inline constexpr std::string_view kIoFailureMessage =
    "I/O エラー.\r\n"
    "プログラムを終了します.";

enum class ReportBox {
  Message,  // a plain message box
  Error,    // the error box, which adds the final "." itself
};

struct RunReport {
  ReportBox box = ReportBox::Message;
  // UTF-8 in the message-box dialect: "&&" for "&", CR LF for a new line.
  std::string message;
  // Why the run failed, in one line of UTF-8; empty after a success.
  std::string reason;
  bool openFolder = false;  // show the output folder once the box is dismissed
  // Html: the page shown in the browser instead of the folder.
  std::filesystem::path openPage{};
  bool endProgram = false;  // the desktop program ends once the box is dismissed
  int exitStatus = kExitFilesWritten;
};

// Why a run that ran out of memory failed (and that an earlier site stayed).
std::string OutOfMemoryText(const OutOfMemory& failed, Language language);

// The reason is said in `language`; the message is the program's own
// (Japanese) text.
RunReport ReportOf(const ConversionResult& result, Language language = Language::English);

}  // namespace pelavoro
