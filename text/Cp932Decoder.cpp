#include "text/Cp932Decoder.h"

#include <algorithm>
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

// The tables as glibc's CP932 converter has them, made by
// pelavoro-make-cp932-tables: the character of each half-width katakana
// byte (0xA1-0xDF) and of each lead/trail pair (leads in order, trails
// 0x40-0xFC; 0 for no character), and the code page 932 form glibc gives
// each of those characters back.
#include "text/Cp932Tables.inc"

constexpr std::uint16_t kHalfWidthCharacters[] = {PELAVORO_HALF_WIDTH};
constexpr std::uint16_t kPairCharacters[] = {PELAVORO_PAIRS};
struct EncodedCharacter {
  std::uint16_t character;
  std::uint16_t code;
};
constexpr EncodedCharacter kEncodedCharacters[] = {PELAVORO_ENCODED};

constexpr int kFirstTrail = 0x40, kLastTrail = 0xFC;

constexpr Utf8Character Utf8Of(std::uint16_t character) {
  Utf8Character utf8;
  if (character == 0) return utf8;
  if (character < 0x80) {
    utf8.bytes[0] = static_cast<char>(character);
    utf8.length = 1;
  } else if (character < 0x800) {
    utf8.bytes[0] = static_cast<char>(0xC0 | character >> 6);
    utf8.bytes[1] = static_cast<char>(0x80 | (character & 0x3F));
    utf8.length = 2;
  } else {
    utf8.bytes[0] = static_cast<char>(0xE0 | character >> 12);
    utf8.bytes[1] = static_cast<char>(0x80 | (character >> 6 & 0x3F));
    utf8.bytes[2] = static_cast<char>(0x80 | (character & 0x3F));
    utf8.length = 3;
  }
  return utf8;
}

// Every single byte and every lead/trail pair as UTF-8, made by the
// compiler: a run builds nothing.
struct DecodeTable {
  std::array<Utf8Character, 0xDF - 0xA1 + 1> halfWidth{};
  std::array<Utf8Character, 65536> pairs{};  // by lead * 256 + trail

  const Utf8Character& HalfWidth(unsigned char byte) const { return halfWidth[byte - 0xA1]; }
  const Utf8Character& Pair(unsigned char lead, unsigned char trail) const {
    return pairs[static_cast<std::size_t>(lead) << 8 | trail];
  }
};

constexpr DecodeTable MakeDecodeTable() {
  DecodeTable table;
  for (std::size_t i = 0; i < table.halfWidth.size(); ++i) {
    table.halfWidth[i] = Utf8Of(kHalfWidthCharacters[i]);
  }
  std::size_t next = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      table.pairs[static_cast<std::size_t>(lead << 8 | trail)] = Utf8Of(kPairCharacters[next++]);
    }
  }
  return table;
}

constexpr DecodeTable kDecodeTable = MakeDecodeTable();

const DecodeTable& Table() { return kDecodeTable; }

// The code page 932 form of every character of the Basic Multilingual Plane
// that has one: a value below 0x100 is one byte, above it two, 0 none.
constexpr std::array<std::uint16_t, 0x10000> MakeEncodeTable() {
  std::array<std::uint16_t, 0x10000> codes{};
  for (std::uint16_t byte = 1; byte < 0x80; ++byte) codes[byte] = byte;
  for (const EncodedCharacter& encoded : kEncodedCharacters) {
    codes[encoded.character] = encoded.code;
  }
  return codes;
}

constexpr std::array<std::uint16_t, 0x10000> kEncodeTable = MakeEncodeTable();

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
      // As many pairs as the input holds and the chunk has room for (three
      // bytes each, and the word written): no other test inside the loop.
      const std::size_t room = std::min(static_cast<std::size_t>(end - in) / 2,
                                        static_cast<std::size_t>(full - put) / 3 + 1);
      const unsigned char* const stop = in + 2 * room;
      while (in < stop) {
        const Utf8Character& pair = table.Pair(in[0], in[1]);
        if (pair.length == 0) break;
        std::memcpy(put, &pair, 4);  // one word; the fourth byte is overwritten later
        put += pair.length;
        in += 2;
      }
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

const std::uint16_t* Cp932CodeTable() { return kEncodeTable.data(); }

std::size_t CodePointAsCp932(char32_t codePoint, char* out) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  const std::uint16_t code = codePoint <= 0xFFFF ? kEncodeTable[codePoint] : 0;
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
