#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string_view>

#include "cli/Console.h"

namespace pelavoro {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool WriteText(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

// The stop signals are blocked, so they stay pending until asked about.
StopRequests::StopRequests() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) sigaddset(&stopSignals, signal);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

// Left blocked: a signal pending at the end must not end the program before
// it has said what the run did.
StopRequests::~StopRequests() = default;

StopRequest StopRequests::Pending() const {
  sigset_t pending;
  sigpending(&pending);
  if (sigismember(&pending, SIGTERM) == 1) return StopRequest::Terminate;
  if (sigismember(&pending, SIGHUP) == 1) return StopRequest::Hangup;
  if (sigismember(&pending, SIGINT) == 1) return StopRequest::Interrupt;
  if (sigismember(&pending, SIGALRM) == 1) return StopRequest::Alarm;
  return StopRequest::None;
}

}  // namespace pelavoro
