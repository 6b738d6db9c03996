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

#include "cli/Console.h"
#include "conversion/ConvertLogFile.h"
#include "conversion/LogInput.h"
#include "conversion/MailHeaders.h"
#include "file/PathText.h"
#include "report/MessageText.h"
#include "report/RunReport.h"
#include "text/CodePage.h"

namespace {

constexpr std::string_view kUsage =
    "usage: pelavoro-convert [--prefix TEMPLATE] [--encoding shift_jis|utf-8]\n"
    "                        [--format eml|mbox|maildir] [--log-id TEXT]\n"
    "                        [--input-encoding auto|shift_jis|euc-jp|utf-8|iso-2022-jp]\n"
    "                        LOGFILE OUTDIR";

// Sets the option `name` of `request` to `value`; false for a value that
// the option does not take, with `problem` said when there is more to say.
bool SetOption(std::string_view name, std::string_view value, pelavoro::ConversionRequest& request,
               std::string& problem) {
  using pelavoro::MailEncoding;
  using pelavoro::MailFormat;
  if (name == "--prefix") {
    request.prefix = pelavoro::Utf8ToCp932(value);
  } else if (name == "--encoding" && value == "shift_jis") {
    request.encoding = MailEncoding::ShiftJis;
  } else if (name == "--encoding" && value == "utf-8") {
    request.encoding = MailEncoding::Utf8;
  } else if (name == "--format" && value == "eml") {
    request.format = MailFormat::Eml;
  } else if (name == "--format" && value == "mbox") {
    request.format = MailFormat::Mbox;
  } else if (name == "--format" && value == "maildir") {
    request.format = MailFormat::Maildir;
  } else if (name == "--log-id" && !value.empty()) {
    if (pelavoro::EscapedIdText(value).size() > pelavoro::kMaxLogIdLength) {
      problem = "--log-id is too long: at most " + std::to_string(pelavoro::kMaxLogIdLength) +
                " bytes once escaped (a letter, digit, \"-\" or \"_\" takes 1, any other byte 3)";
      return false;
    }
    request.logId = value;
  } else if (name == "--input-encoding") {
    using pelavoro::InputEncoding;
    constexpr std::pair<std::string_view, InputEncoding> kNames[] = {
        {"auto", InputEncoding::Auto},
        {"shift_jis", InputEncoding::ShiftJis},
        {"euc-jp", InputEncoding::EucJp},
        {"utf-8", InputEncoding::Utf8},
        {"iso-2022-jp", InputEncoding::Iso2022Jp}};
    const auto* known = std::find_if(std::begin(kNames), std::end(kNames),
                                     [value](const auto& entry) { return entry.first == value; });
    if (known == std::end(kNames)) return false;
    request.inputEncoding = known->second;
  } else {
    return false;
  }
  return true;
}

// nullopt on wrong usage; `help` is set for --help.
std::optional<pelavoro::ConversionRequest> ParseArguments(const std::vector<std::string>& args,
                                                          bool& help, std::string& problem) {
  constexpr std::string_view kValueOptions[] = {"--prefix", "--encoding", "--format", "--log-id",
                                                "--input-encoding"};
  pelavoro::ConversionRequest parsed;
  std::vector<std::string_view> positional;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      help = true;
      return std::nullopt;
    }
    // "--name VALUE" or "--name=VALUE"
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (std::find(std::begin(kValueOptions), std::end(kValueOptions), name) ==
        std::end(kValueOptions)) {
      return std::nullopt;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (++i < args.size()) {
      value = args[i];
    } else {
      return std::nullopt;
    }
    if (!SetOption(name, value, parsed, problem)) return std::nullopt;
  }
  if (positional.size() != 2) return std::nullopt;
  parsed.logPath = pelavoro::PathFromUtf8(positional[0]);
  parsed.outputFolder = pelavoro::PathFromUtf8(positional[1]);
  return parsed;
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
  bool help = false;
  std::string problem;
  try {
    // Stop requests are held from here on, and a closed pipe or a file too
    // large for the limit is a failure to write, not the end of the program.
    const pelavoro::StopRequests stopRequests;
    const std::optional<pelavoro::ConversionRequest> request =
        ParseArguments(pelavoro::CommandLineArguments(argc, argv), help, problem);
    if (help) {
      const bool written = pelavoro::WriteText(stdout, std::string(kUsage) + "\n") &&
                           std::fflush(stdout) == 0 && !std::ferror(stdout);
      return written ? pelavoro::kExitFilesWritten : pelavoro::kExitIoFailure;
    }
    if (!request) {
      if (!problem.empty()) pelavoro::WriteText(stderr, "pelavoro-convert: " + problem + "\n");
      pelavoro::WriteText(stderr, std::string(kUsage) + "\n");
      return pelavoro::kExitUsage;
    }
    // Ctrl-C, kill and a closed terminal stop the run between two reads of
    // the log, so that the file being written is removed rather than left
    // half written.
    pelavoro::ConversionRequest watched = *request;
    pelavoro::StopRequest stoppedBy = pelavoro::StopRequest::None;
    watched.progress = [&stoppedBy, &stopRequests](std::uint64_t, std::uint64_t) {
      stoppedBy = stopRequests.Pending();
      return stoppedBy == pelavoro::StopRequest::None;
    };
    // Say so when the log was found in a form other than the classic one.
    if (watched.inputEncoding == pelavoro::InputEncoding::Auto) {
      watched.inputFormFound = [](const pelavoro::InputForm& form) {
        if (form.encoding == pelavoro::InputEncoding::ShiftJis && !form.lineFeedEnds) return;
        pelavoro::WriteText(stderr, "pelavoro-convert: the log reads as " +
                                        std::string(pelavoro::InputEncodingName(form.encoding)) +
                                        " with " + (form.lineFeedEnds ? "LF" : "CR LF") +
                                        " line ends\n");
      };
    }
    const pelavoro::ConversionResult result = pelavoro::ConvertLogFile(watched);
    pelavoro::RunReport report = pelavoro::ReportOf(result);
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
