// Lines that an mbox reader would take for the start of a message, and
// their quoting as mboxrd does it: one more ">" in front of ">"s followed
// by "From ". A line is what the reader splits at, an LF, so a lone LF
// inside a log line starts one too. The bytes are code page 932 or UTF-8:
// ">" and LF are never part of a double-byte character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelavoro {

// Whether `line` is read as "From " once its ">" are removed.
bool NeedsFromQuote(std::string_view line);

// Whether whole lines of the log (CR LF ended) hold one that an mbox reader
// reads as "From " (after an LF, a lone one inside a line too).
bool HoldsFromLine(std::string_view lines);

// Quotes the lines of bytes that come in pieces of any size; the start of a
// line waits until it is told apart.
class FromQuoter {
 public:
  // Appends `bytes` to `out`, quoted where a line needs it.
  void Add(std::string_view bytes, std::string& out);
  // The end of a line: what was held goes out as it is.
  void EndLine(std::string& out);

 private:
  void Release(std::string& out);

  bool atLineStart_ = true;
  std::size_t quotes_ = 0;   // ">" held at the start of the line
  std::size_t matched_ = 0;  // bytes of "From " held after them
};

}  // namespace pelavoro
