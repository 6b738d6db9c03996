// How one run writes each message's header block and text: one writer per
// encoding, chosen once for the run.
#pragma once

#include <cstddef>
#include <string_view>

#include "messages/Message.h"

namespace pelavoro {

class BodyWriter {
 public:
  virtual ~BodyWriter() = default;
  // A new message with the header values `values`, which stay in place
  // until the next Begin.
  virtual void Begin(const MessageValues& values) = 0;
  // Whole lines of the log, each ended by CR LF; `longestLine` is the
  // length of the longest, without its end.
  virtual void Text(std::string_view lines, std::size_t longestLine) = 0;
  // A piece of a line too long to be held; `last` with its end.
  virtual void TextPiece(std::string_view piece, bool last) = 0;
  // The message's text is all there: what waits goes out.
  virtual void End() = 0;
};

}  // namespace pelavoro
