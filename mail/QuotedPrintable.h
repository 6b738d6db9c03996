// Quoted-printable (RFC 2045) for the text of a message, one line at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/ByteString.h"

namespace pelavoro {

// One text line in quoted-printable, fed in one piece or more, cut into
// lines of at most 76 characters by soft line breaks ("=" at the end).
class QuotedPrintableLine {
 public:
  static constexpr std::size_t kMaxLine = 76;

  // In an mbox, "F" and ">" are escaped at the start of a line, so that no
  // line is ever taken for the start of a message and none needs quoting.
  explicit QuotedPrintableLine(bool escapeLineStart) : escapeLineStart_(escapeLineStart) {}

  // Adds `bytes` of the line; `endsLine`: the last of them is the last of
  // the line, where a blank must be escaped. `put` is called with each
  // physical line, without its line end, once it is complete.
  template <typename Put>
  void Add(std::string_view bytes, bool endsLine, Put&& put) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      const bool last = endsLine && i + 1 == bytes.size();
      Encode(byte, last);
      if (physical_.size() + encoded_.size() > kMaxLine - 1) {
        physical_ += '=';
        put(std::string_view(physical_));
        physical_.clear();
        Encode(byte, last);  // now at the start of a line
      }
      physical_ += encoded_;
    }
    if (endsLine) {
      put(std::string_view(physical_));
      physical_.clear();
    }
  }

 private:
  // `byte` as it goes at the end of the physical line so far.
  void Encode(unsigned char byte, bool last) {
    encoded_.clear();
    const bool lineStartEscape =
        escapeLineStart_ && physical_.empty() && (byte == 'F' || byte == '>');
    if (!lineStartEscape &&
        ((byte >= 33 && byte <= 126 && byte != '=') || ((byte == ' ' || byte == '\t') && !last))) {
      encoded_ += static_cast<char>(byte);
    } else {
      AppendHexEscape(encoded_, byte);
    }
  }

  const bool escapeLineStart_;
  std::string physical_;
  std::string encoded_;
};

}  // namespace pelavoro
