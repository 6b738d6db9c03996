// A UTF-8 log: every character to its code page 932 form, "?" where it has
// none or the bytes are no UTF-8.
#include <bit>
#include <cstdint>
#include <cstring>

#include "log/InputDecoder.h"
#include "text/Cp932Decoder.h"
#include "text/Utf8.h"

namespace pelavoro {
namespace {

class Utf8Decoder : public InputDecoder {
 public:
  Utf8Decoder() : codes_(Cp932CodeTable()) {}

  std::size_t Decode(std::string_view input, bool final, Cp932Output& out) override {
    std::size_t i = 0;
    while (i < input.size()) {
      if (TakeAscii(input, i, out)) continue;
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
      // Each character's three bytes taken as one word (on a little-endian
      // machine in one load of four, so a byte more must be there): one test
      // for the form 1110xxxx 10xxxxxx 10xxxxxx.
      for (std::size_t left = end - next > 3 ? static_cast<std::size_t>(end - next - 1) / 3 : 0;
           left > 0; --left) {
        std::uint32_t word;
        if constexpr (std::endian::native == std::endian::little) {
          std::memcpy(&word, next, 4);
        } else {
          word =
              std::uint32_t{next[0]} | std::uint32_t{next[1]} << 8 | std::uint32_t{next[2]} << 16;
        }
        if ((word & 0x00C0C0F0u) != 0x008080E0u) break;
        const std::uint16_t code =
            codes[(word & 0x0F) << 12 | (word & 0x3F00) >> 2 | (word >> 16 & 0x3F)];
        if (code < 0x100) break;
        put[0] = static_cast<char>(code >> 8);
        put[1] = static_cast<char>(code & 0xFF);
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
