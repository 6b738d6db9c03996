// The writing end of a named pipe that a program under test reads. It never
// blocks the test: the open waits for a reader only until a deadline, and a
// reader that has ended (or never came) ends the writing instead of
// stopping the test with SIGPIPE. POSIX only.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string_view>
#include <thread>

namespace pelavoro::testing {

class FifoWriter {
 public:
  static constexpr std::chrono::milliseconds kDeadline{10'000};

  explicit FifoWriter(std::filesystem::path path) : path_(std::move(path)) {
    ::mkfifo(path_.c_str(), 0600);
    // A reader that went away is told by EPIPE, not by a signal.
    std::signal(SIGPIPE, SIG_IGN);
  }
  ~FifoWriter() { Close(); }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

  // Writes all of `bytes`, opening the pipe once a reader has it open; false
  // when no reader came, the reader ended, or nothing could be written for
  // `deadline`.
  bool Write(std::string_view bytes, std::chrono::milliseconds deadline = kDeadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    if (fd_ < 0 && !Open(until)) return false;
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
      if (put > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(put));
        continue;
      }
      if (put < 0 && errno == EINTR) continue;
      if (put < 0 && errno == EAGAIN) {
        pollfd writable{fd_, POLLOUT, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&writable, 1, static_cast<int>(left.count())) <= 0) {
          return false;
        }
        continue;
      }
      return false;  // EPIPE: the reader has ended
    }
    return true;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  // A non-blocking open of a pipe fails with ENXIO until a reader has it.
  bool Open(std::chrono::steady_clock::time_point until) {
    while ((fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
      if (errno != ENXIO && errno != EINTR) return false;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace pelavoro::testing
