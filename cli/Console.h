// What pelavoro-convert needs of the console it runs in, in the form of the
// operating system: its arguments, its output and the person's stop request.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "file/FileFailure.h"

namespace pelavoro {

// The program's arguments after its own name, as UTF-8 (on Linux the bytes
// as given).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Writes UTF-8 `text` to `stream` so that the console shows it, or as bytes
// to a file or pipe; false when it could not be written.
bool WriteText(std::FILE* stream, std::string_view text);

// Whether `stream` is a terminal (a console on Windows) that a person
// watches, rather than a file or pipe.
bool IsTerminal(std::FILE* stream);

enum class StopRequest { None, Interrupt, Terminate, Hangup, Alarm };

// While it lives, a stop request (Ctrl-C; kill, the terminal or console
// closing, an alarm) does not end the program at once but is held for the
// run to ask about, so that the run can stop between two reads and remove
// its unfinished file. A closed pipe and a file too large for the limit do
// not end the program either: the write fails, and the run says so.
class StopRequests {
 public:
  StopRequests();
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  // The request made so far, if any.
  StopRequest Pending() const;
};

}  // namespace pelavoro
