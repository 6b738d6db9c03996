/*
 * Turns the result of one conversion into what the person is told and what happens next. ReportOf
 * visits the result and picks the Report overload for its type; each overload starts from a
 * default RunReport (plain box, exit status 0, nothing opened) and changes only what differs.
 * Messages are Japanese whatever the language, which is why some overloads leave that parameter
 * unnamed, while failure reasons follow it.
 */
#include "report/RunReport.h"

#include <cstdint>

#include "file/FileFailure.h"
#include "file/PathText.h"
#include "html/SiteNames.h"
#include "report/MessageText.h"
#include "text/ByteString.h"
#include "text/CodePage.h"

namespace pelavoro {
namespace {

// A path in the message-box dialect, where "&&" stands for "&".
std::string BoxText(const std::filesystem::path& path) { return MarkedText(ShownPathText(path)); }

// The exit status is left at its default, kExitFilesWritten.
RunReport Report(const MessagesWritten& written, Language) {
  RunReport report;
  const std::string count = DecimalText(static_cast<std::int64_t>(written.count));
  report.openFolder = true;
  // Only .eml files in Shift_JIS get the fixed sentence about dragging them into Outlook Express
  // 5. UTF-8 .eml files go on to the switch, which names the folder instead.
  if (written.format == MailFormat::Eml && written.encoding == MailEncoding::ShiftJis) {
    report.message = count + std::string(kFilesWrittenMessage);
    return report;
  }
  // The other forms say what was written and where.
  switch (written.format) {
    case MailFormat::Eml:
      report.message = count + "個のメッセージを " + BoxText(written.written) +
                       " に .eml ファイル (UTF-8)で書き出しました.";
      break;
    case MailFormat::Mbox:
      report.message = count + "個のメッセージを mbox ファイル " + BoxText(written.written) +
                       " に書き出しました.";
      break;
    case MailFormat::Maildir:
      report.message =
          count + "個のメッセージを Maildir " + BoxText(written.written) + " に書き出しました.";
      break;
    case MailFormat::Html:
      report.message = count + "個のメッセージを " + BoxText(written.written) +
                       " にブラウザで読むページ (HTML)で書き出しました.";
      // Undoes the true set before the switch: for Html the index page is opened in place of the
      // folder.
      report.openFolder = false;
      report.openPage = written.written / std::string(kIndexPage);
      break;
  }
  if (written.stopTooLate) report.message += "\r\n" + std::string(kStopTooLate);
  return report;
}

// The reason stays empty on purpose of the callers: LogFailureLine takes an empty reason as its
// cue to supply its own words for a file that is not a log.
RunReport Report(const NotALog&, Language) {
  RunReport report;
  report.message = kNotALogMessage;
  report.exitStatus = kExitNotALog;
  return report;
}

// The date and the message number are still the log's code page 932 bytes, so both are converted
// before they join UTF-8 text. The message has no final "." because the error box adds it.
RunReport Report(const BadDate& bad, Language language) {
  RunReport report;
  report.box = ReportBox::Error;
  report.message = "'" + Cp932ToUtf8(bad.dateText) + "' は日付または時刻ではありません";
  const std::string number = Cp932ToUtf8(bad.messageNumber);
  const std::string line = DecimalText(static_cast<std::int64_t>(bad.lineNumber));
  report.reason = language == Language::Japanese
                      ? "ログの " + line + " 行目の発言 " + number + " の日付は実在しません"
                      : "message " + number + " at line " + line + " of the log has no real date";
  if (bad.earlierKept) {
    report.reason += language == Language::Japanese ? "（以前のページはそのままです）"
                                                    : " (the earlier pages are left as they were)";
  }
  report.exitStatus = kExitBadDate;
  return report;
}

// The one outcome that ends the desktop program, as the last sentence of its message announces.
RunReport Report(const IoFailure& failure, Language language) {
  RunReport report;
  report.box = ReportBox::Error;  // with the error icon, as every failure's box
  report.message = kIoFailureMessage;
  report.reason = IoFailureText(failure, language);
  report.endProgram = true;
  report.exitStatus = kExitIoFailure;
  return report;
}

// A stop is no error, so the box stays plain and the reason empty, but the exit status is 130. The
// message tells either that the earlier pages stayed or how many messages were written, not both.
RunReport Report(const Cancelled& cancelled, Language) {
  RunReport report;
  report.message =
      "変換を中止しました.\r\n" + (cancelled.earlierKept
                                       ? std::string(kEarlierPagesKept)
                                       : DecimalText(static_cast<std::int64_t>(cancelled.count)) +
                                             "個のメッセージは書き出し済みです.");
  report.exitStatus = kExitInterrupted;
  return report;
}

RunReport Report(const OutOfMemory& failed, Language language) {
  RunReport report;
  report.box = ReportBox::Error;
  report.message = "メモリが足りません.\r\n" +
                   (failed.earlierKept ? std::string(kEarlierPagesKept)
                                       : DecimalText(static_cast<std::int64_t>(failed.written)) +
                                             "個のメッセージは書き出し済みです.");
  report.reason = OutOfMemoryText(failed, language);
  report.exitStatus = kExitInternalError;
  return report;
}

}  // namespace

// Ends without a full stop or a count, because LogFailureLine appends its own, as in ", 3 whole
// messages kept".
std::string OutOfMemoryText(const OutOfMemory& failed, Language language) {
  const bool japanese = language == Language::Japanese;
  std::string text = japanese ? "ログの変換中にメモリが足りなくなりました"
                              : "memory ran out while the log was converted";
  if (failed.earlierKept) {
    text +=
        japanese ? "（以前のページはそのままです）" : " (the earlier pages are left as they were)";
  }
  return text;
}

// A new alternative in ConversionResult needs a Report overload that accepts it, or this does not
// compile.
RunReport ReportOf(const ConversionResult& result, Language language) {
  return std::visit([language](const auto& outcome) { return Report(outcome, language); }, result);
}

}  // namespace pelavoro
