// A log through a named pipe, for the desktop program's tests on Linux.
#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/FlowFakes.h"

namespace pelavoro::testing {

// A log that arrives through a named pipe: `first` at once, the rest only
// when Release() is called, so that a test knows where the run stands.
class PipedLog {
 public:
  PipedLog(std::filesystem::path path, std::string first, std::string rest)
      : path_(std::move(path)) {
    ::mkfifo(path_.c_str(), 0600);
    std::signal(SIGPIPE, SIG_IGN);
    writer_ = std::jthread([this, first = std::move(first), rest = std::move(rest)] {
      std::ofstream pipe(path_, std::ios::binary);
      pipe << first << std::flush;
      {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return release_; });
      }
      pipe << rest;  // a run that stopped has closed the pipe: that is no fault
    });
  }
  ~PipedLog() { Release(); }
  void Release() {
    const std::lock_guard lock(mutex_);
    release_ = true;
    released_.notify_all();
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::jthread writer_;
};

}  // namespace pelavoro::testing
