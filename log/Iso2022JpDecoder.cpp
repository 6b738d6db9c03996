// An ISO-2022-JP log: 7-bit text whose escape sequences shift between
// ASCII, JIS X 0208 pairs and half-width kana.
#include <cstring>

#include "log/InputDecoder.h"
#include "log/JisCodes.h"

namespace pelavoro {
namespace {

constexpr char kEscape = 0x1B;

bool IsEscapeIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsEscapeFinal(unsigned char byte) { return byte >= 0x30 && byte <= 0x7E; }
// A byte of a JIS X 0208 pair.
bool IsJisByte(char byte) { return byte >= 0x21 && byte <= 0x7E; }

class Iso2022JpDecoder : public InputDecoder {
 public:
  Iso2022JpDecoder() : pairs_(EucPairsAsShiftJis()) {}

  std::size_t Decode(std::string_view input, bool final, Cp932Output& out) override {
    std::size_t i = 0;
    while (i < input.size()) {
      if (shift_ == Shift::Ascii && TakeAscii<true>(input, i, out)) continue;
      const auto byte = static_cast<unsigned char>(input[i]);
      const std::size_t left = input.size() - i;
      if (byte == kEscape) {
        if (left < 4 && !final) return i;
        // An escape sequence is ESC, intermediate bytes (0x20-0x2F) and a
        // final byte (0x30-0x7E); one cut short, by a line end above all,
        // stands for nothing and leaves the byte that cut it to be read.
        std::size_t escapeLength = 1;
        while (escapeLength < left && escapeLength < 3 &&
               IsEscapeIntermediate(static_cast<unsigned char>(input[i + escapeLength]))) {
          ++escapeLength;
        }
        if (escapeLength == 1) {
          out.Put(static_cast<char>(byte));  // no escape sequence: an ordinary byte
          ++i;
          continue;
        }
        if (escapeLength >= left ||
            !IsEscapeFinal(static_cast<unsigned char>(input[i + escapeLength]))) {
          out.Put('?');
          i += escapeLength;
          continue;
        }
        ++escapeLength;
        Select(input.substr(i, escapeLength));
        i += escapeLength;
        continue;
      }
      if (byte == '\r' || byte == '\n') {
        shift_ = Shift::Ascii;  // a line end ends every shift
        out.Put(static_cast<char>(byte));
        ++i;
        continue;
      }
      if (shift_ == Shift::Ascii || byte < 0x21 || byte > 0x7E) {
        out.Put(static_cast<char>(byte));
        ++i;
      } else if (shift_ == Shift::Kana) {
        out.Put(static_cast<char>(byte + 0x80));
        ++i;
      } else if (shift_ == Shift::Jis0208 && left >= 2 && IsJisByte(input[i + 1])) {
        // Runs of pairs, the bulk of a Japanese text, in a loop of their own.
        const char* next = input.data() + i;
        const char* const end = input.data() + input.size();
        char* put = out.Position();
        // A pair of 7-bit bytes is the EUC-JP pair with both top bits set.
        // Two pairs a round, with one test for both: every Shift_JIS pair's
        // lead byte has its top bit set, and a pair that is none is 0.
        const std::uint16_t* const pairs = pairs_;
        const unsigned char* const stopTwo =
            reinterpret_cast<const unsigned char*>(end - next >= 4 ? end - 3 : next);
        while (reinterpret_cast<const unsigned char*>(next) < stopTwo) {
          const auto* const at = reinterpret_cast<const unsigned char*>(next);
          const std::size_t first = EucPairAt(at);
          const std::size_t second = EucPairAt(at + 2);
          if (((first | second) & 0x8080) != 0) break;
          const std::uint16_t firstPair = pairs[first | 0x8080];
          const std::uint16_t secondPair = pairs[second | 0x8080];
          if ((ShiftJisLeadOf(firstPair) & ShiftJisLeadOf(secondPair) & 0x80) == 0) break;
          std::memcpy(put, &firstPair, 2);
          std::memcpy(put + 2, &secondPair, 2);
          put += 4;
          next += 4;
        }
        while (end - next >= 2) {
          const std::size_t index = EucPairAt(reinterpret_cast<const unsigned char*>(next));
          if ((index & 0x8080) != 0) break;
          const std::uint16_t pair = pairs[index | 0x8080];
          if (pair == 0) break;
          std::memcpy(put, &pair, 2);
          put += 2;
          next += 2;
        }
        out.Position() = put;
        out.Moved();
        i = static_cast<std::size_t>(next - input.data());
      } else {
        if (left < 2 && !final) return i;
        // A pair cut by a line end or a control byte: its first half is lost.
        const bool pair = left >= 2 && static_cast<unsigned char>(input[i + 1]) >= 0x21 &&
                          static_cast<unsigned char>(input[i + 1]) <= 0x7E;
        if (pair && shift_ == Shift::Jis0208) {
          const auto [first, last] = JisAsShiftJis(byte, static_cast<unsigned char>(input[i + 1]));
          out.PutTwo(first, last);
        } else {
          out.Put('?');
        }
        i += pair ? 2 : 1;
      }
    }
    return i;
  }

 private:
  enum class Shift { Ascii, Jis0208, Kana, Other };

  void Select(std::string_view escape) {
    if (escape == "\x1b$B" || escape == "\x1b$@") {
      shift_ = Shift::Jis0208;
    } else if (escape == "\x1b(B" || escape == "\x1b(J") {
      shift_ = Shift::Ascii;
    } else if (escape == "\x1b(I") {
      shift_ = Shift::Kana;
    } else if (escape.starts_with("\x1b$") || escape.starts_with("\x1b(")) {
      shift_ = Shift::Other;  // JIS X 0212 and later sets: no code page 932 form
    }
  }

  Shift shift_ = Shift::Ascii;
  const std::uint16_t* const pairs_;
};

}  // namespace

std::unique_ptr<InputDecoder> MakeIso2022JpDecoder() {
  return std::make_unique<Iso2022JpDecoder>();
}

}  // namespace pelavoro
