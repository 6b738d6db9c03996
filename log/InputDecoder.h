// One decoder per encoding a log may come in: each turns the log's bytes
// into code page 932, with CR LF line ends when the log has LF alone.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "options/ConversionOptions.h"

namespace pelavoro {

// Where decoded bytes go: a cursor into the caller's buffer that puts a CR
// in front of an LF not already after one, when the log's lines end in LF.
class Cp932Output {
 public:
  Cp932Output(char*& out, bool lineFeedEnds, char& previous)
      : out_(out), lineFeedEnds_(lineFeedEnds), previous_(previous) {}

  void Put(char byte) {
    if (byte == '\n' && lineFeedEnds_ && previous_ != '\r') *out_++ = '\r';
    *out_++ = byte;
    previous_ = byte;
  }
  void PutTwo(char first, char second) {
    *out_++ = first;
    *out_++ = second;
    previous_ = second;
  }
  // Bytes that need no look (no LF among them).
  void PutRun(const char* bytes, std::size_t count) {
    std::memcpy(out_, bytes, count);
    out_ += count;
    previous_ = bytes[count - 1];
  }
  char*& Position() { return out_; }
  void Moved() { previous_ = out_[-1]; }

 private:
  char*& out_;
  const bool lineFeedEnds_;
  char& previous_;
};

class InputDecoder {
 public:
  virtual ~InputDecoder() = default;
  // Decodes `input` from its start into `out`, at most two bytes out for
  // each byte in; returns how many bytes were used. A character cut by the
  // end of `input` waits for the rest, unless `final` (the log's end):
  // then it becomes "?". A CR or LF is never swallowed by a broken
  // character.
  virtual std::size_t Decode(std::string_view input, bool final, Cp932Output& out) = 0;
};

std::unique_ptr<InputDecoder> MakeShiftJisDecoder();
std::unique_ptr<InputDecoder> MakeUtf8Decoder();
std::unique_ptr<InputDecoder> MakeEucJpDecoder();
std::unique_ptr<InputDecoder> MakeIso2022JpDecoder();

// The decoder of `encoding` (Auto reads as Shift_JIS).
std::unique_ptr<InputDecoder> MakeInputDecoder(InputEncoding encoding);

// Copies the bytes below 0x80 other than LF and ESC from `input[i]` on, as
// they are, moving `i` past them; false when there is none. Every decoder
// but Shift_JIS's takes its ASCII so.
inline bool TakeAsciiRun(std::string_view input, std::size_t& i, Cp932Output& out) {
  std::size_t run = i;
  while (run < input.size() && static_cast<unsigned char>(input[run]) < 0x80 &&
         input[run] != '\n' && input[run] != 0x1B) {
    ++run;
  }
  if (run == i) return false;
  out.PutRun(input.data() + i, run - i);
  i = run;
  return true;
}

// The same, and a single LF or ESC after it (the LF through Put, for its CR),
// for decoders where ESC is an ordinary byte.
inline bool TakeAscii(std::string_view input, std::size_t& i, Cp932Output& out) {
  if (TakeAsciiRun(input, i, out)) return true;
  if (static_cast<unsigned char>(input[i]) >= 0x80) return false;
  out.Put(input[i++]);
  return true;
}

}  // namespace pelavoro
