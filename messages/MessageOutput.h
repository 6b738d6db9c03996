// The writer a run hands its messages to: one per output form.
#pragma once

#include <filesystem>

#include "messages/LogSplitter.h"

namespace pelavoro {

class MessageOutput : public MessageSink {
 public:
  // Where the messages are: the output folder, or the one file that holds
  // them all (an mbox).
  virtual std::filesystem::path WrittenTo() const = 0;
};

}  // namespace pelavoro
