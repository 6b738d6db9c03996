#include "text/Cp932Decoder.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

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

// The code page 932 form of every character of the Basic Multilingual Plane
// that has one: a value below 0x100 is one byte, above it two, 0 none.
class EncodeTable {
 public:
  EncodeTable() : codes_(0x10000, 0) {
    for (std::uint16_t byte = 1; byte < 0x80; ++byte) codes_[byte] = byte;
    const auto learn = [this](const char* cp932, std::size_t length) {
      const std::string utf8 = Cp932ToUtf8({cp932, length});
      const char32_t codePoint = SingleCodePoint(utf8);
      if (codePoint == 0 || codePoint > 0xFFFF || codes_[codePoint] != 0) return;
      // glibc picks one code where the code page has two (NEC and IBM rows).
      const std::string canonical = Utf8ToCp932(utf8);
      if (canonical == "?" || canonical.size() > 2) return;
      codes_[codePoint] =
          canonical.size() == 1
              ? static_cast<unsigned char>(canonical[0])
              : static_cast<std::uint16_t>(static_cast<unsigned char>(canonical[0]) << 8 |
                                           static_cast<unsigned char>(canonical[1]));
    };
    for (int byte = 0xA1; byte <= 0xDF; ++byte) {
      const char single = static_cast<char>(byte);
      learn(&single, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        if (trail != 0x7F) learn(pair, 2);
      }
    }
  }

  std::uint16_t Code(char32_t codePoint) const {
    return codePoint <= 0xFFFF ? codes_[codePoint] : 0;
  }
  const std::uint16_t* Codes() const { return codes_.data(); }

 private:
  static char32_t SingleCodePoint(const std::string& utf8) {
    if (utf8.size() == 2) return (utf8[0] & 0x1F) << 6 | (utf8[1] & 0x3F);
    if (utf8.size() == 3) return (utf8[0] & 0x0F) << 12 | (utf8[1] & 0x3F) << 6 | (utf8[2] & 0x3F);
    if (utf8.size() == 1 && static_cast<unsigned char>(utf8[0]) < 0x80) return utf8[0];
    return 0;
  }

  std::vector<std::uint16_t> codes_;
};

const EncodeTable& Encoder() {
  static const std::unique_ptr<const EncodeTable> table = std::make_unique<const EncodeTable>();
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

const std::uint16_t* Cp932CodeTable() { return Encoder().Codes(); }

std::size_t CodePointAsCp932(char32_t codePoint, char* out) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  const std::uint16_t code = Encoder().Code(codePoint);
  if (code >= 0x100) {
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    return 2;
  }
  if (code != 0) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  out[0] = '?';
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 1;
  // Characters glibc maps to a look-alike (U+301C WAVE DASH, say).
  char utf8[4];
  std::size_t length = 0;
  if (codePoint < 0x800) {
    utf8[length++] = static_cast<char>(0xC0 | codePoint >> 6);
  } else if (codePoint < 0x10000) {
    utf8[length++] = static_cast<char>(0xE0 | codePoint >> 12);
    utf8[length++] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
  } else {
    utf8[length++] = static_cast<char>(0xF0 | codePoint >> 18);
    utf8[length++] = static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
    utf8[length++] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
  }
  utf8[length++] = static_cast<char>(0x80 | (codePoint & 0x3F));
  const std::string converted = Utf8ToCp932({utf8, length});
  if (converted.empty() || converted.size() > 2) return 1;
  std::memcpy(out, converted.data(), converted.size());
  return converted.size();
}

std::string_view WithoutCutCharacter(std::string_view text) {
  if (!text.empty() && IsLeadByte(static_cast<unsigned char>(text.back())) &&
      !IsSecondByte(text, text.size())) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace pelavoro
