#include "text/Cp932Decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "text/CodePage.h"
#include "text/ShiftJis.h"
#include "text/Utf8.h"
#include "text/processor/PlainBytes.h"

namespace pelavoro {
namespace {

// One character's UTF-8 form; length 0 for a byte pair that is no character.
// The bytes first, so that a character is copied as one 4-byte word.
struct Utf8Character {
  char bytes[3] = {};
  std::uint8_t length = 0;
};
static_assert(sizeof(Utf8Character) == 4);

// A character as one word, and its length read from the word.
inline std::uint32_t WordOf(const Utf8Character& character) {
  std::uint32_t word;
  std::memcpy(&word, &character, 4);
  return word;
}
constexpr std::size_t LengthOf(std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    return word >> 24;
  } else {
    return word & 0xFF;
  }
}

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

// Where the pair `lead` `trail` sits in the table: the two bytes read as one
// 16-bit number in the machine's own order, so that a pair is found with one
// load.
constexpr std::size_t PairIndex(unsigned char lead, unsigned char trail) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(trail) << 8 | lead;
  } else {
    return static_cast<std::size_t>(lead) << 8 | trail;
  }
}

// The index of the pair at `in` (two bytes must be there).
inline std::size_t PairIndexAt(const unsigned char* in) {
  std::uint16_t index;
  std::memcpy(&index, in, 2);
  return index;
}

// Every single byte and every lead/trail pair as UTF-8, made by the
// compiler: a run builds nothing.
struct DecodeTable {
  std::array<Utf8Character, 0xDF - 0xA1 + 1> halfWidth{};
  std::array<Utf8Character, 65536> pairs{};  // by PairIndex

  const Utf8Character& HalfWidth(unsigned char byte) const { return halfWidth[byte - 0xA1]; }
  const Utf8Character& Pair(unsigned char lead, unsigned char trail) const {
    return pairs[PairIndex(lead, trail)];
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
      table.pairs[PairIndex(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))] =
          Utf8Of(kPairCharacters[next++]);
    }
  }
  return table;
}

constexpr DecodeTable kDecodeTable = MakeDecodeTable();

// The decoding loop's test of two pairs at once needs it.
constexpr bool EveryPairTwoOrThreeBytesOrNone() {
  for (const Utf8Character& pair : kDecodeTable.pairs) {
    if (pair.length == 1 || pair.length > 3) return false;
  }
  return true;
}
static_assert(EveryPairTwoOrThreeBytesOrNone());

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

// The decoding loop, with the line ends kept or, with `kLineFeeds`, a CR
// before an LF dropped. Returns whether every LF came after a CR.
template <bool kLineFeeds>
bool Decode(std::string& out, std::string_view cp932) {
  const DecodeTable& table = Table();
  // Put together on the stack and appended in pieces: a string would
  // otherwise be zero-filled before every write.
  char chunk[8192];
  char* put = chunk;
  // Room for a block of 16 bytes written whole, or a character's word.
  char* const full = chunk + sizeof chunk - 16;
  const auto* in = reinterpret_cast<const unsigned char*>(cp932.data());
  const auto* const end = in + cp932.size();
  bool lineFeedsAfterReturns = true;
  const auto plainIn16 = [](const unsigned char* at) {
    return kLineFeeds ? PlainBytesIn16<'\r', '\n'>(at) : PlainBytesIn16<>(at);
  };
  while (in < end) {
    if (put > full) {
      out.append(chunk, static_cast<std::size_t>(put - chunk));
      put = chunk;
    }
    const unsigned char byte = *in;
    if (byte < 0x80) {
      if (kLineFeeds && (byte == '\r' || byte == '\n')) {
        if (byte == '\r' && end - in >= 2 && in[1] == '\n') {
          *put++ = '\n';
          in += 2;
          continue;
        }
        lineFeedsAfterReturns &= byte == '\r';
        *put++ = static_cast<char>(byte);
        ++in;
        continue;
      }
      // Runs of ASCII 16 bytes at a time: each block is copied whole and
      // the output moves on by its plain bytes only, so the byte that ends
      // the run is written over by what it becomes.
      if (end - in < 16) {
        *put++ = static_cast<char>(byte);
        ++in;
        continue;
      }
      unsigned plain;
      do {
        plain = plainIn16(in);
        std::memcpy(put, in, 16);
        put += plain;
        in += plain;
      } while (plain == 16 && end - in >= 16 && put <= full);
      continue;
    }
    // Runs of double-byte characters, the bulk of a Japanese text, in a loop
    // of their own.
    // (Only pairs that start with a lead byte have an entry of some length.)
    if (end - in >= 2 && table.pairs[PairIndexAt(in)].length != 0) {
      // As many pairs as the input holds and the chunk has room for (three
      // bytes each, and the word written): no other test inside the loop.
      const std::size_t room = std::min(static_cast<std::size_t>(end - in) / 2,
                                        static_cast<std::size_t>(full - put) / 3 + 1);
      const unsigned char* const stop = in + 2 * room;
      const Utf8Character* const pairs = table.pairs.data();
      // Two pairs a round, with one test for both: a pair's character is
      // two or three bytes long, so the length's second bit is set in every
      // pair that is a character and in no other.
      const unsigned char* const stopTwo = in + 4 * (room / 2);
      while (in < stopTwo) {
        const std::uint32_t first = WordOf(pairs[PairIndexAt(in)]);
        const std::uint32_t second = WordOf(pairs[PairIndexAt(in + 2)]);
        if ((LengthOf(first & second) & 2) == 0) break;
        std::memcpy(put, &first, 4);  // one word; the fourth byte is overwritten later
        put += LengthOf(first);
        std::memcpy(put, &second, 4);
        put += LengthOf(second);
        in += 4;
      }
      while (in < stop) {
        const std::uint32_t pair = WordOf(pairs[PairIndexAt(in)]);
        if (LengthOf(pair) == 0) break;
        std::memcpy(put, &pair, 4);
        put += LengthOf(pair);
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
  return lineFeedsAfterReturns;
}

}  // namespace

void AppendCp932AsUtf8(std::string& out, std::string_view cp932) { Decode<false>(out, cp932); }

bool AppendCp932AsUtf8WithLineFeeds(std::string& out, std::string_view cp932) {
  return Decode<true>(out, cp932);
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
