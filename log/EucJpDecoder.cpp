// An EUC-JP log (eucJP-ms, as the Windows-era tools wrote it): JIS X 0208
// pairs, half-width kana after 0x8E, JIS X 0212 after 0x8F.
#include <cstring>

#include "log/InputDecoder.h"
#include "log/JisCodes.h"
#include "text/CodePage.h"

namespace pelavoro {
namespace {

class EucJpDecoder : public InputDecoder {
 public:
  EucJpDecoder() : pairs_(EucPairsAsShiftJis()) {}

  std::size_t Decode(std::string_view input, bool final, Cp932Output& out) override {
    std::size_t i = 0;
    while (i < input.size()) {
      if (TakeAscii<false>(input, i, out)) continue;
      const auto byte = static_cast<unsigned char>(input[i]);
      // Runs of JIS X 0208 pairs, the bulk of a Japanese text, in a loop of
      // their own.
      const auto* next = reinterpret_cast<const unsigned char*>(input.data()) + i;
      const auto* const end = next + (input.size() - i);
      char* put = out.Position();
      char* const start = put;
      const std::uint16_t* const pairs = pairs_;
      // Two pairs a round, with one test for both: every Shift_JIS pair's
      // lead byte has its top bit set, and a pair that is none is 0.
      const unsigned char* const stopTwo = end - next >= 4 ? end - 3 : next;
      while (next < stopTwo) {
        const std::uint16_t first = pairs[EucPairAt(next)];
        const std::uint16_t second = pairs[EucPairAt(next + 2)];
        if ((ShiftJisLeadOf(first) & ShiftJisLeadOf(second) & 0x80) == 0) break;
        std::memcpy(put, &first, 2);
        std::memcpy(put + 2, &second, 2);
        put += 4;
        next += 4;
      }
      while (end - next >= 2) {
        const std::uint16_t pair = pairs[EucPairAt(next)];
        if (pair == 0) break;
        std::memcpy(put, &pair, 2);
        put += 2;
        next += 2;
      }
      if (put > start) {
        out.Position() = put;
        out.Moved();
        i = static_cast<std::size_t>(next - reinterpret_cast<const unsigned char*>(input.data()));
        continue;
      }
      const std::size_t left = input.size() - i;
      const std::size_t length = byte == 0x8F ? 3 : 2;
      if (left < length && !final) return i;
      // A character cut by a line end (or by any byte that cannot go on
      // with it, or by the end of the log) ends there: the bytes that could
      // follow its lead are dropped, the rest is read anew, so a CR or LF is
      // never swallowed.
      const auto at = [&](std::size_t k) {
        return k < left ? static_cast<unsigned char>(input[i + k]) : 0;
      };
      const auto second = at(1);
      if (byte == 0x8F ? !IsEucByte(second) || !IsEucByte(at(2))
                       : left < 2 || (byte != 0x8E && !IsEucByte(second))) {
        out.Put('?');
        i += 1 + ((byte == 0x8F && IsEucByte(second)) ? 1 : 0);
        continue;
      }
      if (byte == 0x8E && second >= 0xA1 && second <= 0xDF) {
        out.Put(static_cast<char>(second));  // half-width kana: one byte
      } else if (IsEucByte(byte) && IsEucByte(second)) {
        const auto [first, last] = JisAsShiftJis(byte & 0x7F, second & 0x7F);
        out.PutTwo(first, last);
      } else if (byte == 0x8F) {
        // JIS X 0212 (the IBM extensions of eucJP-ms): through Unicode.
        const std::uint16_t converted = Jis0212AsCp932(second, at(2));
        if (converted != 0) {
          out.PutTwo(static_cast<char>(converted >> 8), static_cast<char>(converted & 0xFF));
        } else {
          out.Put('?');
        }
      } else {
        out.Put('?');
        i += 1;
        continue;
      }
      i += length;
    }
    return i;
  }

 private:
  const std::uint16_t* const pairs_;
};

}  // namespace

std::unique_ptr<InputDecoder> MakeEucJpDecoder() { return std::make_unique<EucJpDecoder>(); }

}  // namespace pelavoro
