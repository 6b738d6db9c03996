#include "report/RunReport.h"

#include <cstdint>

#include "file/FileFailure.h"
#include "file/PathText.h"
#include "text/ByteString.h"
#include "text/CodePage.h"

namespace pelavoro {
namespace {

// A path in the message-box dialect, where "&&" stands for "&".
std::string BoxText(const std::filesystem::path& path) {
  std::string text;
  for (char c : PathText(path)) {
    text += c;
    if (c == '&') text += '&';
  }
  return text;
}

RunReport Report(const MessagesWritten& written) {
  RunReport report;
  const std::string count = DecimalText(static_cast<std::int64_t>(written.count));
  report.openFolder = true;
  if (written.format == MailFormat::Eml && written.encoding == MailEncoding::ShiftJis) {
    report.message = count + std::string(kFilesWrittenMessage);
    return report;
  }
  // The other forms say what was written and where.
  switch (written.format) {
    case MailFormat::Eml:
      report.message = count + "個のメッセージを " + BoxText(written.written) +
                       " に .eml ファイル (UTF-8) で書き出しました.";
      break;
    case MailFormat::Mbox:
      report.message = count + "個のメッセージを mbox ファイル " + BoxText(written.written) +
                       " に書き出しました.";
      break;
    case MailFormat::Maildir:
      report.message =
          count + "個のメッセージを Maildir " + BoxText(written.written) + " に書き出しました.";
      break;
  }
  return report;
}

RunReport Report(const NotALog&) {
  RunReport report;
  report.message = kNotALogMessage;
  report.exitStatus = kExitNotALog;
  return report;
}

RunReport Report(const BadDate& bad) {
  RunReport report;
  report.box = ReportBox::Error;
  report.message = "'" + Cp932ToUtf8(bad.dateText) + "' は日付または時刻ではありません";
  report.reason = "message " + Cp932ToUtf8(bad.messageNumber) + " at line " +
                  DecimalText(static_cast<std::int64_t>(bad.lineNumber)) +
                  " of the log has no real date";
  report.exitStatus = kExitBadDate;
  return report;
}

RunReport Report(const IoFailure& failure) {
  RunReport report;
  report.message = kIoFailureMessage;
  report.reason = IoFailureText(failure);
  report.endProgram = true;
  report.exitStatus = kExitIoFailure;
  return report;
}

RunReport Report(const Cancelled& cancelled) {
  RunReport report;
  report.message = "変換を中止しました.\r\n" +
                   DecimalText(static_cast<std::int64_t>(cancelled.count)) +
                   "個のメッセージは書き出し済みです.";
  report.exitStatus = kExitInterrupted;
  return report;
}

}  // namespace

RunReport ReportOf(const ConversionResult& result) {
  return std::visit([](const auto& outcome) { return Report(outcome); }, result);
}

}  // namespace pelavoro
