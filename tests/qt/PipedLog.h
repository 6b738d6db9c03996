// A log through a named pipe, for the desktop program's tests on Linux.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/FifoWriter.h"
#include "tests/support/FlowFakes.h"

namespace pelavoro::testing {

// A log that arrives through a named pipe: `first` at once, the rest only
// when Release() is called, so that a test knows where the run stands.
class PipedLog {
 public:
  PipedLog(std::filesystem::path path, std::string first, std::string rest)
      : pipe_(std::move(path)) {
    writer_ = std::jthread([this, first = std::move(first), rest = std::move(rest)] {
      // A program that never opens the pipe, or has ended, ends the writing:
      // the test then fails on what the program did, never waits.
      if (!pipe_.Write(first)) return;
      {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return release_; });
      }
      pipe_.Write(rest);  // a run that stopped has closed the pipe: that is no fault
      pipe_.Close();
    });
  }
  ~PipedLog() { Release(); }
  void Release() {
    const std::lock_guard lock(mutex_);
    release_ = true;
    released_.notify_all();
  }
  const std::filesystem::path& path() const { return pipe_.path(); }

 private:
  FifoWriter pipe_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::jthread writer_;
};

}  // namespace pelavoro::testing
