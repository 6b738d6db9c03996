// The writer a run hands its messages to: one per output form.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "messages/LogSplitter.h"

namespace pelavoro {

class MessageOutput : public MessageSink {
 public:
  // Where the messages are: the output folder, or the one file that holds
  // them all (an mbox).
  virtual std::filesystem::path WrittenTo() const = 0;
  // Once the log is read (Finish): the messages written, when a stop came
  // while they were still being put together (pages) and fewer are than
  // were read; nullopt: all of them.
  virtual std::optional<std::size_t> StoppedAt() const { return std::nullopt; }
  // Whether what it wrote still waits to replace an earlier output, so that
  // a stop or a failure now leaves that one as it was.
  virtual bool EarlierKept() const { return false; }
  // After a failure: removes the files it made that were not there before
  // (an earlier run's files it replaced stay, whole), so that nothing is
  // left that nothing links to; their number.
  virtual std::size_t RemoveWhatItMade() noexcept { return 0; }
  // After a failure: only whole messages are left in WrittenTo(); how many.
  // Unknown for a form that takes away what a failed run made.
  virtual std::optional<std::size_t> LeaveWholeOnly() noexcept { return std::nullopt; }
};

}  // namespace pelavoro
