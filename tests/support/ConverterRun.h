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

inline ConverterRun RunConverter(const TempDir& scratch,
                                 const std::vector<std::string>& arguments) {
  const std::string outPath = (scratch / "converter.stdout").string();
  const std::string errPath = (scratch / "converter.stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);

  std::vector<std::string> argv{PELAVORO_CONVERT};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  ConverterRun run;
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, PELAVORO_CONVERT, &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int raw = 0;
  rusage usage{};
  if (wait4(pid, &raw, 0, &usage) != pid) return run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadBytes(outPath);
  run.err = ReadBytes(errPath);
  run.peakKilobytes = usage.ru_maxrss;
  return run;
}

}  // namespace pelavoro::testing
