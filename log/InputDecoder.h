// One decoder per encoding a log may come in: each turns the log's bytes
// into code page 932, with CR LF line ends when the log has LF alone.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "options/ConversionOptions.h"
#include "text/processor/PlainBytes.h"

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
  // After bytes were put through Position().
  void Moved() { previous_ = out_[-1]; }
  bool LineFeedEnds() const { return lineFeedEnds_; }
  char Previous() const { return previous_; }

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

// Copies the bytes below 0x80 from `input[i]` on, moving `i` past them,
// each LF with the CR it needs in the same pass; stops at a byte of 0x80 or
// more and, with `kStopAtEscape`, at ESC. False when it took none. Every
// decoder but Shift_JIS's takes its ASCII so.
//
// Blocks of 16 bytes are written whole and the output moves on by their
// plain bytes only: a decoder's output has room for two bytes for each
// byte of input, so while 16 bytes of input are left a block never passes
// its end.
template <bool kStopAtEscape>
inline bool TakeAscii(std::string_view input, std::size_t& i, Cp932Output& out) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(input.data());
  const auto* in = begin + i;
  const auto* const end = begin + input.size();
  char* put = out.Position();
  char* const start = put;
  const auto stops = [](unsigned char byte) {
    return byte >= 0x80 || byte == '\n' || (kStopAtEscape && byte == 0x1B);
  };
  for (;;) {
    if (end - in >= 16) {
      const unsigned plain =
          kStopAtEscape ? PlainBytesIn16<'\n', '\x1B'>(in) : PlainBytesIn16<'\n'>(in);
      std::memcpy(put, in, 16);
      put += plain;
      in += plain;
      if (plain == 16) continue;
    } else {
      while (in < end && !stops(*in)) *put++ = static_cast<char>(*in++);
    }
    if (in == end || *in != '\n') break;
    if (out.LineFeedEnds() && (put > start ? put[-1] : out.Previous()) != '\r') *put++ = '\r';
    *put++ = '\n';
    ++in;
  }
  if (put == start) return false;
  out.Position() = put;
  out.Moved();
  i = static_cast<std::size_t>(in - begin);
  return true;
}

}  // namespace pelavoro
