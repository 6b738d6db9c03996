// pelavoro-convert: splits a log into message files from the command line,
// for scripts and batch work. Shows the same messages as the desktop program.
// Given several logs or folders of logs, converts them all in one run and
// sums the run up.
//
// Exit status: 0 files written, 1 not a log, 2 a date that does not convert,
// 3 an I/O failure, 64 wrong usage, 70 a failure of the program itself,
// 129, 130, 142 or 143 stopped by SIGHUP, SIGINT, SIGALRM or SIGTERM (on
// Windows: 130 for Ctrl-C or Ctrl-Break, 143 for the console closing).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Console.h"
#include "conversion/ConvertArchive.h"
#include "conversion/ConvertLogFile.h"
#include "file/PathText.h"
#include "platform/Cores.h"
#include "platform/Memory.h"
#include "platform/MessageLanguage.h"
#include "report/ArchiveReport.h"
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

// The run's progress on one line of the terminal, redrawn a few times a
// second: logs done of all, messages, MB/s. Nothing when not a terminal.
class ProgressLine {
 public:
  explicit ProgressLine(bool shown) : shown_(shown) {}
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Show(const pelavoro::ArchiveProgress& progress) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - lastDrawn_ < std::chrono::milliseconds(200)) return;
    lastDrawn_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(progress.bytesRead) / 1e6 / seconds : 0;
    char line[128];
    std::snprintf(line, sizeof line, "\r%zu/%zu logs, %zu messages, %.1f MB/s\x1b[K",
                  progress.logsDone, progress.logs, progress.messages, rate);
    pelavoro::WriteText(stderr, line);
    drawn_ = true;
  }
  // Makes room for a line of text.
  void Clear() {
    if (!drawn_) return;
    pelavoro::WriteText(stderr, "\r\x1b[K");
    drawn_ = false;
  }

 private:
  const bool shown_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastDrawn_{};
  bool drawn_ = false;
};

// Several logs, or folders of them: each log is tried even after one fails,
// each failure said as it comes, the summary at the end.
int ConvertArchive(const pelavoro::Arguments& arguments,
                   const pelavoro::StopRequests& stopRequests) {
  pelavoro::KeepFreedMemoryForReuse();
  const pelavoro::Language language = pelavoro::MessageLanguage();
  ProgressLine progressLine(pelavoro::IsTerminal(stderr));
  pelavoro::StopRequest stoppedBy = pelavoro::StopRequest::None;
  bool written = true;
  pelavoro::ArchiveRequest request{.inputs = arguments.inputs,
                                   .output = arguments.request.output,
                                   .logId = arguments.request.logId,
                                   .inputEncoding = arguments.request.inputEncoding,
                                   .workers = pelavoro::UsableCores()};
  request.progress = [&](const pelavoro::ArchiveProgress& progress) {
    stoppedBy = stopRequests.Pending();
    progressLine.Show(progress);
    return stoppedBy == pelavoro::StopRequest::None;
  };
  request.logDone = [&](const pelavoro::LogOutcome& outcome) {
    if (std::holds_alternative<pelavoro::MessagesWritten>(outcome.result)) return;
    progressLine.Clear();
    written =
        pelavoro::WriteText(
            stderr, "pelavoro-convert: " + pelavoro::LogFailureLine(outcome, language) + "\n") &&
        written;
  };
  const pelavoro::ArchiveSummary summary = pelavoro::ConvertArchive(request);
  progressLine.Clear();
  pelavoro::RunReport report = pelavoro::ArchiveReportOf(summary, language);
  // A stop that came once a re-run's pages went in place ended nothing: the
  // site is the new one, whole, and the run a success that says so.
  if (stoppedBy != pelavoro::StopRequest::None && !summary.stopTooLate) {
    report.exitStatus = ExitStatusOf(stoppedBy);
  }
  std::FILE* stream = report.exitStatus == pelavoro::kExitFilesWritten ? stdout : stderr;
  std::string text = pelavoro::DisplayedMessage(report.message) + "\n";
  for (const pelavoro::SkippedFile& skipped : summary.skipped) {
    text += pelavoro::SkippedLine(skipped, language) + "\n";
  }
  written = pelavoro::WriteText(stream, text) && written;
  if (std::fflush(stdout) != 0 || std::fflush(stderr) != 0 || std::ferror(stdout) ||
      std::ferror(stderr) || !written) {
    return pelavoro::kExitIoFailure;
  }
  return report.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Stop requests are held from here on, and a closed pipe or a file too
    // large for the limit is a failure to write, not the end of the program.
    const pelavoro::StopRequests stopRequests;
    const pelavoro::Language language = pelavoro::MessageLanguage();
    const pelavoro::Arguments arguments =
        pelavoro::ParseArguments(pelavoro::CommandLineArguments(argc, argv), language);
    if (arguments.outcome == pelavoro::Arguments::Outcome::Help) {
      const bool written = pelavoro::WriteText(stdout, pelavoro::UsageText(language) + "\n") &&
                           std::fflush(stdout) == 0 && !std::ferror(stdout);
      return written ? pelavoro::kExitFilesWritten : pelavoro::kExitIoFailure;
    }
    if (arguments.outcome == pelavoro::Arguments::Outcome::WrongUsage) {
      pelavoro::WriteText(stderr, "pelavoro-convert: " + arguments.problem + "\n");
      pelavoro::WriteText(stderr, pelavoro::UsageText(language) + "\n");
      return pelavoro::kExitUsage;
    }
    if (!pelavoro::IsSingleLog(arguments.inputs)) {
      // The run would read its own files as logs, and the logs' places
      // would lie among the logs.
      if (const auto same = pelavoro::InputFolderAsOutput(
              arguments.inputs, arguments.request.output.folder, pelavoro::SystemFileTree())) {
        const std::string folder = pelavoro::PathText(*same);
        pelavoro::WriteText(
            stderr, language == pelavoro::Language::Japanese
                        ? "pelavoro-convert: 出力フォルダが入力のフォルダ " + folder +
                              " です: 別の場所を指定してください\n"
                        : "pelavoro-convert: the output folder is the input folder " + folder +
                              ": choose an output folder elsewhere\n");
        pelavoro::WriteText(stderr, pelavoro::UsageText(language) + "\n");
        return pelavoro::kExitUsage;
      }
      return ConvertArchive(arguments, stopRequests);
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
    pelavoro::RunReport report = pelavoro::ReportOf(result, pelavoro::MessageLanguage());
    const auto* written = std::get_if<pelavoro::MessagesWritten>(&result);
    if (stoppedBy != pelavoro::StopRequest::None && (written == nullptr || !written->stopTooLate)) {
      report.exitStatus = ExitStatusOf(stoppedBy);
    }
    // A message that cannot be written is an I/O failure of its own.
    if (!PrintReport(report)) return pelavoro::kExitIoFailure;
    return report.exitStatus;
  } catch (const std::bad_alloc&) {
    // Outside a log's conversion, which says what it kept: said as a
    // failure is, a first line and the reason.
    pelavoro::WriteText(stderr, "メモリが足りません.\npelavoro-convert: memory ran out\n");
    return pelavoro::kExitInternalError;
  } catch (const std::exception& error) {
    // Not one of the run's own outcomes (memory exhausted, say): say so plainly.
    pelavoro::WriteText(stderr, "pelavoro-convert: " + std::string(error.what()) + "\n");
    return pelavoro::kExitInternalError;
  }
}
