// pelavoro-convert: splits a log into message files from the command line,
// for scripts and batch work. Shows the same messages as the desktop program.
//
// Exit status: 0 files written, 1 not a log, 2 a date that does not convert,
// 3 an I/O failure, 64 wrong usage.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/ConvertLogFile.h"
#include "conversion/Failures.h"
#include "text/CodePage.h"
#include "text/MessageText.h"

namespace {

constexpr int kExitFilesWritten = 0;
constexpr int kExitNotALog = 1;
constexpr int kExitBadDate = 2;
constexpr int kExitIoFailure = 3;
constexpr int kExitUsage = 64;
constexpr int kExitInternalError = 70;

constexpr std::string_view kUsage = "usage: pelavoro-convert [--prefix TEMPLATE] LOGFILE OUTDIR";

// Keeps the run's message; the tool prints it once it knows the outcome.
class TerminalOwner : public pelavoro::ConversionOwner {
 public:
  void ShowMessage(std::string_view message) override { message_ = message; }
  void OpenFolder(const std::filesystem::path&) override {}
  void EndProgram() override {}
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

struct Arguments {
  std::string prefix;
  std::filesystem::path logPath;
  std::filesystem::path outputFolder;
};

// nullopt on wrong usage; `help` is set for --help.
std::optional<Arguments> ParseArguments(const std::vector<std::string_view>& args, bool& help) {
  Arguments parsed;
  std::vector<std::string_view> positional;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
      return std::nullopt;
    } else if (arg == "--prefix") {
      if (++i == args.size()) return std::nullopt;
      parsed.prefix = pelavoro::Utf8ToCp932(args[i]);
    } else if (arg.starts_with("--prefix=")) {
      parsed.prefix = pelavoro::Utf8ToCp932(arg.substr(9));
    } else {
      return std::nullopt;
    }
  }
  if (positional.size() != 2) return std::nullopt;
  parsed.logPath = positional[0];
  parsed.outputFolder = positional[1];
  return parsed;
}

void Print(std::FILE* stream, const std::string& message) {
  std::fputs(pelavoro::DisplayedMessage(message).c_str(), stream);
  std::fputc('\n', stream);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  bool help = false;
  const std::optional<Arguments> arguments = ParseArguments(args, help);
  if (help) {
    std::cout << kUsage << '\n';
    return kExitFilesWritten;
  }
  if (!arguments) {
    std::cerr << kUsage << '\n';
    return kExitUsage;
  }

  TerminalOwner owner;
  try {
    switch (pelavoro::ConvertLogFile(arguments->logPath, arguments->outputFolder, arguments->prefix,
                                     owner)) {
      case pelavoro::ConversionOutcome::FilesWritten:
        Print(stdout, owner.Message());
        return kExitFilesWritten;
      case pelavoro::ConversionOutcome::NotALog:
        Print(stderr, owner.Message());
        return kExitNotALog;
      case pelavoro::ConversionOutcome::IoFailure:
        Print(stderr, owner.Message());
        return kExitIoFailure;
    }
  } catch (const pelavoro::DateConversionError& error) {
    Print(stderr, pelavoro::ErrorBoxMessage(error.what()));
    return kExitBadDate;
  } catch (const std::exception& error) {
    // Not one of the run's own outcomes (memory exhausted, say): say so plainly.
    std::cerr << "pelavoro-convert: " << error.what() << '\n';
    return kExitInternalError;
  }
  return kExitInternalError;
}
