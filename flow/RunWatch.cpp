#include "flow/RunWatch.h"

#include <algorithm>
#include <utility>

namespace pelavoro {

bool RunWatch::Report(std::uint64_t read, std::uint64_t size) {
  read_.store(read, std::memory_order_relaxed);
  size_.store(size, std::memory_order_relaxed);
  return !cancel_.load();
}

void RunWatch::Finish() {
  // The wake-up runs under the lock: a window that sees the run done may
  // free what `wake` refers to.
  const std::lock_guard lock(mutex_);
  done_ = true;
  if (wake_) std::exchange(wake_, nullptr)();
}

int RunWatch::Share(int steps) const {
  const std::uint64_t read = BytesRead();
  const std::uint64_t size = LogSize();
  const auto whole = static_cast<std::uint64_t>(steps);
  if (size == 0) return static_cast<int>(read / (1 << 20) % whole);
  const auto share = static_cast<int>(std::min(read, size) * whole / size);
  // All of it only once the run is done: work may remain after the reading.
  return share >= steps && !Done() ? steps - 1 : share;
}

bool RunWatch::InFinalStage() const {
  const std::uint64_t size = LogSize();
  return size > 0 && BytesRead() >= size && !Done();
}

std::size_t RunWatch::MessagesWritten() const {
  const std::size_t begun = begun_.load(std::memory_order_relaxed);
  // The message begun last is being written.
  return std::max(written_.load(std::memory_order_relaxed), begun > 0 ? begun - 1 : 0);
}

bool RunWatch::Done() const {
  const std::lock_guard lock(mutex_);
  return done_;
}

void RunWatch::WhenDone(std::function<void()> wake) {
  const std::lock_guard lock(mutex_);
  if (done_) {
    if (wake) wake();
    return;
  }
  wake_ = std::move(wake);
}

}  // namespace pelavoro
