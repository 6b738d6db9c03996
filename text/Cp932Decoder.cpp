#include "text/Cp932Decoder.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "text/CodePage.h"
#include "text/ShiftJis.h"

namespace pelavoro {
namespace {

// One character's UTF-8 form; length 0 for a byte pair that is no character.
struct Utf8Character {
  std::uint8_t length = 0;
  char bytes[3] = {};
};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Keeps `utf8` only when it is exactly one character other than the "?"
// that stands for input that does not decode.
Utf8Character FromUtf8(const std::string& utf8) {
  Utf8Character character;
  if (utf8.empty() || utf8 == "?") return character;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (utf8.size() != length || length > 3) return character;
  character.length = static_cast<std::uint8_t>(utf8.size());
  std::memcpy(character.bytes, utf8.data(), utf8.size());
  return character;
}

// Every single byte and every lead/trail pair, decoded once by iconv.
class DecodeTable {
 public:
  DecodeTable() {
    for (int byte = 0xA1; byte <= 0xDF; ++byte) {
      const char single = static_cast<char>(byte);
      halfWidth_[static_cast<std::size_t>(byte - 0xA1)] = FromUtf8(Cp932ToUtf8({&single, 1}));
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        pairs_[Index(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))] =
            FromUtf8(Cp932ToUtf8({pair, 2}));
      }
    }
  }

  const Utf8Character& HalfWidth(unsigned char byte) const { return halfWidth_[byte - 0xA1]; }
  const Utf8Character& Pair(unsigned char lead, unsigned char trail) const {
    return pairs_[Index(lead, trail)];
  }

 private:
  static std::size_t Index(unsigned char lead, unsigned char trail) {
    return static_cast<std::size_t>(lead) << 8 | trail;
  }

  std::array<Utf8Character, 0xDF - 0xA1 + 1> halfWidth_{};
  std::array<Utf8Character, 65536> pairs_{};
};

const DecodeTable& Table() {
  static const std::unique_ptr<const DecodeTable> table = std::make_unique<const DecodeTable>();
  return *table;
}

}  // namespace

void AppendCp932AsUtf8(std::string& out, std::string_view cp932) {
  const DecodeTable& table = Table();
  const std::size_t start = out.size();
  out.resize(start + cp932.size() * 3);
  char* next = out.data() + start;
  const auto put = [&next](const Utf8Character& character) {
    if (character.length == 0) {
      std::memcpy(next, kReplacement.data(), 3);
      next += 3;
    } else {
      std::memcpy(next, character.bytes, character.length);
      next += character.length;
    }
  };
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const auto byte = static_cast<unsigned char>(cp932[i]);
    if (byte < 0x80) {
      *next++ = static_cast<char>(byte);
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      put(table.HalfWidth(byte));
    } else if (IsLeadByte(byte) && i + 1 < cp932.size() &&
               table.Pair(byte, static_cast<unsigned char>(cp932[i + 1])).length != 0) {
      put(table.Pair(byte, static_cast<unsigned char>(cp932[i + 1])));
      ++i;
    } else {
      put(Utf8Character{});
    }
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
}

std::string_view WithoutCutCharacter(std::string_view text) {
  if (!text.empty() && IsLeadByte(static_cast<unsigned char>(text.back())) &&
      !IsSecondByte(text, text.size())) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace pelavoro
