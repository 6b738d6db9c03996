// Runs the built pelavoro-convert as a script would, and reports its exit
// status, what it printed and its peak memory.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace pelavoro::testing {

struct ConverterRun {
  int status = -1;  // exit status, -1 when the tool did not exit normally
  std::string out, err;
  long peakKilobytes = 0;
};

// A converter started and not yet waited for.
struct StartedConverter {
  pid_t pid = -1;
  std::string outPath, errPath;
};

inline StartedConverter StartConverter(const TempDir& scratch,
                                       const std::vector<std::string>& arguments) {
  StartedConverter started{-1, (scratch / "converter.stdout").string(),
                           (scratch / "converter.stderr").string()};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, started.outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, started.errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);

  std::vector<std::string> argv{PELAVORO_CONVERT};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  pid_t pid = 0;
  if (posix_spawn(&pid, PELAVORO_CONVERT, &actions, nullptr, pointers.data(), environ) == 0) {
    started.pid = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

inline ConverterRun WaitForConverter(const StartedConverter& started) {
  ConverterRun run;
  int raw = 0;
  rusage usage{};
  if (started.pid < 0 || wait4(started.pid, &raw, 0, &usage) != started.pid) return run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadBytes(started.outPath);
  run.err = ReadBytes(started.errPath);
  run.peakKilobytes = usage.ru_maxrss;
  return run;
}

inline ConverterRun RunConverter(const TempDir& scratch,
                                 const std::vector<std::string>& arguments) {
  return WaitForConverter(StartConverter(scratch, arguments));
}

}  // namespace pelavoro::testing
