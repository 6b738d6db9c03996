// A conversion running on its own thread, as the window's thread sees it:
// how far it has read, whether it is done, and the request to stop.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

namespace pelavoro {

class RunWatch {
 public:
  // The run's side. Returns false once a stop has been asked for.
  bool Report(std::uint64_t read, std::uint64_t size);
  // The run has ended (however); wakes the waiting window.
  void Finish();

  // A message began: the ones before it are written.
  void MessageBegun() { begun_.fetch_add(1, std::memory_order_relaxed); }
  // The messages of a run over many logs written so far.
  void MessagesWrittenSoFar(std::size_t messages) {
    written_.store(messages, std::memory_order_relaxed);
  }

  // What the run does once the whole log is read, said in the progress
  // (an html run then puts its pages together); set before the run starts.
  void SetFinalStage(std::string_view text) { finalStage_ = text; }

  // The window's side.
  bool Done() const;
  void RequestCancel() { cancel_.store(true); }
  bool CancelRequested() const { return cancel_.load(); }
  std::uint64_t BytesRead() const { return read_.load(std::memory_order_relaxed); }
  std::uint64_t LogSize() const { return size_.load(std::memory_order_relaxed); }
  // The messages written so far (whole ones).
  std::size_t MessagesWritten() const;
  // How far the run has read, in `steps` (for a progress bar); an endless
  // log (a pipe) has no size, so the bar then only moves. Never all the
  // steps while the run goes on.
  int Share(int steps) const;
  // The whole log is read and the run goes on with what comes after.
  bool InFinalStage() const;
  // What it is doing then; empty when the run says nothing of it.
  std::string_view FinalStageText() const { return finalStage_; }
  // `wake` is called once when the run ends (from the run's thread, or at
  // once when it has ended already); it must only post to the window's
  // thread. Done() is not true before `wake` has returned.
  void WhenDone(std::function<void()> wake);

 private:
  std::atomic<std::uint64_t> read_{0};
  std::atomic<std::uint64_t> size_{0};
  std::atomic<bool> cancel_{false};
  std::atomic<std::size_t> begun_{0};
  std::atomic<std::size_t> written_{0};
  mutable std::mutex mutex_;
  bool done_ = false;
  std::string_view finalStage_;
  std::function<void()> wake_;
};

}  // namespace pelavoro
