#include "text/Cp932Decoder.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "text/CodePage.h"
#include "text/ShiftJis.h"
#include "text/Utf8.h"

namespace pelavoro {
namespace {

// One character's UTF-8 form; length 0 for a byte pair that is no character.
// The bytes first, so that a character is copied as one 4-byte word.
struct Utf8Character {
  char bytes[3] = {};
  std::uint8_t length = 0;
};
static_assert(sizeof(Utf8Character) == 4);

constexpr Utf8Character kNoCharacter{{'\xEF', '\xBF', '\xBD'}, 3};

// Keeps `utf8` only when it is exactly one character other than the "?"
// that stands for input that does not decode.
Utf8Character FromUtf8(const std::string& utf8) {
  Utf8Character character;
  if (utf8.empty() || utf8 == "?") return character;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  const std::size_t length = Utf8Length(lead);
  if (length == 0 || utf8.size() != length || length > 3) return character;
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
  // The one character `utf8` holds; 0 for none or more than one.
  static char32_t SingleCodePoint(const std::string& utf8) {
    char32_t codePoint = 0;
    std::size_t length = 0;
    return DecodeUtf8(utf8, codePoint, length) && length == utf8.size() ? codePoint : 0;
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
  // Put together on the stack and appended in pieces: a string would
  // otherwise be zero-filled before every write.
  char chunk[8192];
  char* put = chunk;
  char* const full = chunk + sizeof chunk - 8;
  const auto* in = reinterpret_cast<const unsigned char*>(cp932.data());
  const auto* const end = in + cp932.size();
  while (in < end) {
    if (put > full) {
      out.append(chunk, static_cast<std::size_t>(put - chunk));
      put = chunk;
    }
    const unsigned char byte = *in;
    if (byte < 0x80) {
      *put++ = static_cast<char>(byte);
      ++in;
      continue;
    }
    // Runs of double-byte characters, the bulk of a Japanese text, in a loop
    // of their own.
    // (Only pairs that start with a lead byte have an entry of some length.)
    if (end - in >= 2 && table.Pair(byte, in[1]).length != 0) {
      do {
        const Utf8Character& pair = table.Pair(in[0], in[1]);
        if (pair.length == 0) break;
        std::memcpy(put, &pair, 4);  // one word; the fourth byte is overwritten later
        put += pair.length;
        in += 2;
      } while (put <= full && end - in >= 2);
      continue;
    }
    // A pair that is no character, or a lone byte that is none, gives U+FFFD
    // for its first byte; the table holds the replacement for those.
    const Utf8Character* character = &kNoCharacter;
    if (byte >= 0xA1 && byte <= 0xDF) {
      character = &table.HalfWidth(byte);
      ++in;
    } else if (end - in >= 2 && IsLeadByte(byte)) {
      character = &table.Pair(byte, in[1]);
      in += character->length != 0 ? 2 : 1;
    } else {
      ++in;
    }
    if (character->length == 0) character = &kNoCharacter;
    std::memcpy(put, character->bytes, 3);
    put += character->length;
  }
  out.append(chunk, static_cast<std::size_t>(put - chunk));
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
  const std::string converted = Utf8ToCp932({utf8, EncodeUtf8(codePoint, utf8)});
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
