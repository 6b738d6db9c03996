// One conversion run: a log split into one message file per posted message.
#pragma once

#include <filesystem>
#include <string_view>

namespace pelavoro {

// What a run needs from the window (or tool) that started it.
class ConversionOwner {
 public:
  virtual ~ConversionOwner() = default;
  // A message box with `message` (UTF-8; "&&" stands for "&", CR LF starts a
  // new line). Returns once the person has dismissed it.
  virtual void ShowMessage(std::string_view message) = 0;
  // Asks the file manager to show the folder; the outcome does not matter.
  virtual void OpenFolder(const std::filesystem::path& folder) = 0;
  // The run hit an I/O failure: the program is to end.
  virtual void EndProgram() = 0;
};

inline constexpr std::string_view kNotALogMessage = "ログファイルではないようです.";
inline constexpr std::string_view kFilesWrittenMessage =
    "個のファイルを書き出しました.\r\n"
    "Outlook Express 5 を起動して任意のフォルダにドラッグ&&ドロップして下さい.";
inline constexpr std::string_view kIoFailureMessage =
    "I/O エラー.\r\n"
    "プログラムを終了します.";

enum class ConversionOutcome { FilesWritten, NotALog, IoFailure };

// Converts the log at `logPath` into message files in `outputFolder`, which
// is created (one level) when missing. `prefix` is the subject prefix in code
// page 932, empty for none. The outcome reaches the person through `owner`;
// the result tells the caller which outcome it was. A date text that is no
// real date leaves as DateConversionError, with every file closed.
ConversionOutcome ConvertLogFile(const std::filesystem::path& logPath,
                                 const std::filesystem::path& outputFolder, std::string_view prefix,
                                 ConversionOwner& owner);

}  // namespace pelavoro
