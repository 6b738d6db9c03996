#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <atomic>
#include <memory>

#include "cli/Console.h"
#include "file/PathText.h"

namespace pelavoro {

namespace {

// The console calls its handler on a thread of its own, with no context of
// ours: the request can only be kept here.
std::atomic<int> requestedStop{static_cast<int>(StopRequest::None)};

BOOL WINAPI HoldStopRequest(DWORD event) {
  const StopRequest request = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT
                                  ? StopRequest::Interrupt
                                  : StopRequest::Terminate;
  int none = static_cast<int>(StopRequest::None);
  requestedStop.compare_exchange_strong(none, static_cast<int>(request));
  return TRUE;
}

struct ArgumentsFree {
  void operator()(wchar_t** arguments) const { ::LocalFree(arguments); }
};

}  // namespace

// argv holds the arguments in the ANSI code page, which loses every
// character outside it; the UTF-16 command line has them all.
std::vector<std::string> CommandLineArguments(int, char**) {
  int count = 0;
  const std::unique_ptr<wchar_t*, ArgumentsFree> arguments(
      ::CommandLineToArgvW(::GetCommandLineW(), &count));
  std::vector<std::string> utf8;
  for (int i = 1; arguments != nullptr && i < count; ++i) {
    utf8.push_back(Utf8OfWide(arguments.get()[i]));
  }
  return utf8;
}

bool WriteText(std::FILE* stream, std::string_view text) {
  const HANDLE console = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (console != INVALID_HANDLE_VALUE && ::GetConsoleMode(console, &mode)) {
    // A real console shows UTF-16 whatever its code page.
    std::fflush(stream);
    const std::wstring wide = WideOfUtf8(text);
    DWORD written = 0;
    return ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                           nullptr) != 0;
  }
  // A file or pipe gets the bytes as they are, "\n" and all.
  _setmode(_fileno(stream), _O_BINARY);
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

bool IsTerminal(std::FILE* stream) {
  const HANDLE console = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return console != INVALID_HANDLE_VALUE && ::GetConsoleMode(console, &mode);
}

StopRequests::StopRequests() { ::SetConsoleCtrlHandler(HoldStopRequest, TRUE); }

StopRequests::~StopRequests() { ::SetConsoleCtrlHandler(HoldStopRequest, FALSE); }

StopRequest StopRequests::Pending() const { return static_cast<StopRequest>(requestedStop.load()); }

}  // namespace pelavoro
