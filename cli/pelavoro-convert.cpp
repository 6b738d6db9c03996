// pelavoro-convert: splits a log into message files from the command line,
// for scripts and batch work. Shows the same messages as the desktop program.
//
// Exit status: 0 files written, 1 not a log, 2 a date that does not convert,
// 3 an I/O failure, 64 wrong usage, 70 a failure of the program itself,
// 129, 130, 142 or 143 stopped by SIGHUP, SIGINT, SIGALRM or SIGTERM (on
// Windows: 130 for Ctrl-C or Ctrl-Break, 143 for the console closing).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Console.h"
#include "conversion/ConvertLogFile.h"
#include "report/MessageText.h"
#include "report/RunReport.h"
#include "text/CodePage.h"

namespace {

// Says so when the log was found in a form other than the classic one.
void SayInputForm(const pelavoro::ConversionResult& result) {
  const pelavoro::InputForm* form = nullptr;
  if (const auto* written = std::get_if<pelavoro::MessagesWritten>(&result)) {
    form = &written->inputForm;
  } else if (const auto* bad = std::get_if<pelavoro::BadDate>(&result)) {
    form = &bad->inputForm;
  }
  if (form == nullptr ||
      (form->encoding == pelavoro::InputEncoding::ShiftJis && !form->lineFeedEnds)) {
    return;
  }
  pelavoro::WriteText(stderr, "pelavoro-convert: the log reads as " +
                                  std::string(pelavoro::InputEncodingName(form->encoding)) +
                                  " with " + (form->lineFeedEnds ? "LF" : "CR LF") +
                                  " line ends\n");
}

int ExitStatusOf(pelavoro::StopRequest request) {
  switch (request) {
    case pelavoro::StopRequest::Hangup:
      return pelavoro::kExitHangup;
    case pelavoro::StopRequest::Terminate:
      return pelavoro::kExitTerminated;
    case pelavoro::StopRequest::Alarm:
      return pelavoro::kExitAlarm;
    case pelavoro::StopRequest::Interrupt:
    case pelavoro::StopRequest::None:
      break;
  }
  return pelavoro::kExitInterrupted;
}

// The run's message as the desktop program's box shows it, then the reason
// of a failure on a line of its own. False when they could not be written.
bool PrintReport(const pelavoro::RunReport& report) {
  std::FILE* stream = report.exitStatus == pelavoro::kExitFilesWritten ? stdout : stderr;
  const std::string shown = report.box == pelavoro::ReportBox::Error
                                ? pelavoro::ErrorBoxMessage(report.message)
                                : report.message;
  bool written = pelavoro::WriteText(stream, pelavoro::DisplayedMessage(shown) + "\n");
  if (!report.reason.empty()) {
    written = pelavoro::WriteText(stderr, "pelavoro-convert: " + report.reason + "\n") && written;
  }
  return std::fflush(stdout) == 0 && std::fflush(stderr) == 0 && !std::ferror(stdout) &&
         !std::ferror(stderr) && written;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Stop requests are held from here on, and a closed pipe or a file too
    // large for the limit is a failure to write, not the end of the program.
    const pelavoro::StopRequests stopRequests;
    const pelavoro::Arguments arguments =
        pelavoro::ParseArguments(pelavoro::CommandLineArguments(argc, argv));
    if (arguments.outcome == pelavoro::Arguments::Outcome::Help) {
      const bool written = pelavoro::WriteText(stdout, pelavoro::UsageText() + "\n") &&
                           std::fflush(stdout) == 0 && !std::ferror(stdout);
      return written ? pelavoro::kExitFilesWritten : pelavoro::kExitIoFailure;
    }
    if (arguments.outcome == pelavoro::Arguments::Outcome::WrongUsage) {
      pelavoro::WriteText(stderr, "pelavoro-convert: " + arguments.problem + "\n");
      pelavoro::WriteText(stderr, pelavoro::UsageText() + "\n");
      return pelavoro::kExitUsage;
    }
    // Ctrl-C, kill and a closed terminal stop the run between two reads of
    // the log, so that the file being written is removed rather than left
    // half written.
    pelavoro::ConversionRequest watched = arguments.request;
    pelavoro::StopRequest stoppedBy = pelavoro::StopRequest::None;
    watched.progress = [&stoppedBy, &stopRequests](std::uint64_t, std::uint64_t) {
      stoppedBy = stopRequests.Pending();
      return stoppedBy == pelavoro::StopRequest::None;
    };
    const pelavoro::ConversionResult result = pelavoro::ConvertLogFile(watched);
    if (watched.inputEncoding == pelavoro::InputEncoding::Auto) SayInputForm(result);
    pelavoro::RunReport report = pelavoro::ReportOf(result, pelavoro::ReasonLanguage());
    if (stoppedBy != pelavoro::StopRequest::None) report.exitStatus = ExitStatusOf(stoppedBy);
    // A message that cannot be written is an I/O failure of its own.
    if (!PrintReport(report)) return pelavoro::kExitIoFailure;
    return report.exitStatus;
  } catch (const std::exception& error) {
    // Not one of the run's own outcomes (memory exhausted, say): say so plainly.
    pelavoro::WriteText(stderr, "pelavoro-convert: " + std::string(error.what()) + "\n");
    return pelavoro::kExitInternalError;
  }
}
