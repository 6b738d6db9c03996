#include "report/RunReport.h"

#include <cstdint>

#include "conversion/Failures.h"
#include "text/ByteString.h"
#include "text/CodePage.h"

namespace pelavoro {
namespace {

RunReport Report(const MessagesWritten& written) {
  RunReport report;
  report.message =
      DecimalText(static_cast<std::int64_t>(written.count)) + std::string(kFilesWrittenMessage);
  report.openFolder = true;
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

}  // namespace

RunReport ReportOf(const ConversionResult& result) {
  return std::visit([](const auto& outcome) { return Report(outcome); }, result);
}

}  // namespace pelavoro
