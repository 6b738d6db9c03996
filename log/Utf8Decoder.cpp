// A UTF-8 log: every character to its code page 932 form, "?" where it has
// none or the bytes are no UTF-8.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "log/InputDecoder.h"
#include "text/Cp932Decoder.h"
#include "text/Utf8.h"

namespace pelavoro {
namespace {

// For two bytes read as one 16-bit number in the machine's order: when they
// start a three-byte character (1110xxxx 10xxxxxx), the code point it has
// with a third byte of 0x80; else 0.
constexpr std::array<std::uint16_t, 65536> MakeRows() {
  std::array<std::uint16_t, 65536> rows{};
  for (unsigned first = 0xE0; first <= 0xEF; ++first) {
    for (unsigned second = 0x80; second <= 0xBF; ++second) {
      const unsigned index =
          std::endian::native == std::endian::little ? second << 8 | first : first << 8 | second;
      rows[index] = static_cast<std::uint16_t>((first & 0x0F) << 12 | (second & 0x3F) << 6);
    }
  }
  return rows;
}

constexpr std::array<std::uint16_t, 65536> kRows = MakeRows();

class Utf8Decoder : public InputDecoder {
 public:
  Utf8Decoder() : codes_(Cp932CodeTable()) {}

  std::size_t Decode(std::string_view input, bool final, Cp932Output& out) override {
    std::size_t i = 0;
    while (i < input.size()) {
      if (TakeAscii<false>(input, i, out)) continue;
      const auto byte = static_cast<unsigned char>(input[i]);
      // Most characters of a Japanese log: three bytes, two in code page
      // 932, one after another; taken in a loop of their own.
      // Local copies: the compiler must otherwise assume that each byte
      // written may change them.
      const auto* next = reinterpret_cast<const unsigned char*>(input.data()) + i;
      const auto* const end = reinterpret_cast<const unsigned char*>(input.data()) + input.size();
      const std::uint16_t* const codes = codes_;
      char* put = out.Position();
      char* const start = put;
      // Each character's first two bytes read as one 16-bit number give,
      // through a table, the code point of its third byte 0x80: one load
      // for the form 1110xxxx 10xxxxxx, one test for the third byte. Two
      // bytes that are no such start give row 0, whose code points are all
      // ASCII and so end the loop too (and so does a character with no code
      // page 932 form, code 0).
      const std::uint16_t* const rows = kRows.data();
      const unsigned char* const stop = end - next >= 3 ? end - 2 : next;
      while (next < stop) {
        std::uint16_t firstTwo;
        std::memcpy(&firstTwo, next, 2);
        const unsigned char third = next[2];
        const std::uint16_t code = codes[rows[firstTwo] | (third & 0x3F)];
        if ((third & 0xC0) != 0x80 || code < 0x80) break;
        if (code < 0x100) {
          // Half-width katakana: one byte.
          *put++ = static_cast<char>(code);
          next += 3;
          continue;
        }
        const auto bytes = static_cast<std::uint16_t>(code >> 8 | code << 8);  // lead first
        if constexpr (std::endian::native == std::endian::little) {
          std::memcpy(put, &bytes, 2);
        } else {
          std::memcpy(put, &code, 2);
        }
        put += 2;
        next += 3;
      }
      if (put > start) {
        out.Position() = put;
        out.Moved();
        i = static_cast<std::size_t>(next - reinterpret_cast<const unsigned char*>(input.data()));
        continue;
      }
      const std::size_t left = input.size() - i;
      const std::size_t length = Utf8Length(byte);
      if (length == 0) {
        out.Put('?');
        ++i;
        continue;
      }
      if (left < length && !final) return i;
      char32_t codePoint = byte & (0xFF >> (length + 1));
      std::size_t k = 1;
      for (; k < length && k < left && IsUtf8Continuation(static_cast<unsigned char>(input[i + k]));
           ++k) {
        codePoint = codePoint << 6 | (static_cast<unsigned char>(input[i + k]) & 0x3F);
      }
      i += k;
      if (k < length) {
        out.Put('?');
        continue;
      }
      out.Position() += CodePointAsCp932(codePoint, out.Position());
      out.Moved();
    }
    return i;
  }

 private:
  const std::uint16_t* const codes_;  // code page 932 forms of Unicode characters
};

}  // namespace

std::unique_ptr<InputDecoder> MakeUtf8Decoder() { return std::make_unique<Utf8Decoder>(); }

}  // namespace pelavoro
