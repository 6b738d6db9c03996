#include "html/HtmlText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "text/Cp932Decoder.h"
#include "text/ShiftJis.h"
#include "text/Utf8.h"

namespace pelavoro {
namespace {

// Bytes that html text cannot hold as they are.
constexpr std::array<bool, 256> kHtmlSpecial = [] {
  std::array<bool, 256> special{};
  for (int byte = 0; byte < 32; ++byte) special[byte] = byte != '\t' && byte != '\n';
  for (unsigned char byte : std::string_view("&<>\"'\x7f")) special[byte] = true;
  return special;
}();

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The code point at `text[at]`, and its length in `length`; a byte that
// starts no character counts as itself, one byte long.
char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t size = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (at + size > text.size()) size = 1;
  length = size;
  if (size == 1) return lead;
  char32_t code = lead & (0x3F >> (size - 1));
  for (std::size_t i = 1; i < size; ++i) {
    code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  return code;
}

constexpr std::string_view kHalfWidthKatakana =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    "マミムメモヤユヨラリルレロワン゛゜";

// The full-width forms of the half-width katakana, by code point.
const std::array<char32_t, 63>& HalfWidthCodes() {
  static const std::array<char32_t, 63> codes = [] {
    std::array<char32_t, 63> table{};
    std::size_t at = 0;
    for (char32_t& code : table) {
      std::size_t length = 0;
      code = CodePointAt(kHalfWidthKatakana, at, length);
      at += length;
    }
    return table;
  }();
  return codes;
}

// The kana `base` with the voiced (`semi` false) or semi-voiced mark, or 0
// when it takes none.
char32_t Voiced(char32_t base, bool semi) {
  const bool hiragana = base >= 0x3041 && base <= 0x3096;
  const char32_t kata = hiragana ? base + 0x60 : base;
  char32_t voiced = 0;
  if (kata == 0x30A6 && !semi) {
    voiced = 0x30F4;  // ヴ
  } else if (kata >= 0x30CF && kata <= 0x30DB && (kata - 0x30CF) % 3 == 0) {
    voiced = kata + (semi ? 2 : 1);  // ハ行
  } else if (semi) {
    return 0;
  } else if ((kata >= 0x30AB && kata <= 0x30C1 && (kata - 0x30AB) % 2 == 0) || kata == 0x30C4 ||
             kata == 0x30C6 || kata == 0x30C8) {
    voiced = kata + 1;  // カ行, サ行, タ行
  }
  if (voiced == 0) return 0;
  return hiragana ? voiced - 0x60 : voiced;
}

// Characters that Shift_JIS tables map two ways (the JIS one and code page
// 932's: 〜 and ～, − and －, ‖ and ∥, ― and —, ￠ and ¢, ￡ and £, ￢ and ¬;
// with ⁓, another wave dash), each folded into one of its pair, so that
// what a phone's keyboard types finds what the log holds. The full-width ～
// and － fold with the rest of full-width ASCII. search.js is given the
// same table.
constexpr std::array<std::pair<char32_t, char32_t>, 8> kPairs = {{{0x301C, '~'},
                                                                  {0x2053, '~'},
                                                                  {0x2212, '-'},
                                                                  {0x2225, 0x2016},
                                                                  {0x2015, 0x2014},
                                                                  {0xFFE0, 0xA2},
                                                                  {0xFFE1, 0xA3},
                                                                  {0xFFE2, 0xAC}}};

char32_t OneOfAPair(char32_t code) {
  // Kana and kanji, most of what comes here, are none of them.
  if (code < 0x2015 || (code > 0x2225 && code < 0x301C) || (code > 0x301C && code < 0xFFE0) ||
      code > 0xFFE2) {
    return code;
  }
  for (const auto& [from, to] : kPairs) {
    if (code == from) return to;
  }
  return code;
}

}  // namespace

void AppendEscapedHtml(std::string& out, std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Eight bytes at a time past those that cannot be special (none is
    // below 0x40 or 0x7F), as most of a Japanese text's are.
    while (i + 8 <= text.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + i, 8);
      constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
      const std::uint64_t del = word ^ (0x7F * kOnes);
      if ((((word - 0x40 * kOnes) & ~word) | ((del - kOnes) & ~del)) & kHigh) break;
      i += 8;
    }
    if (i == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!kHtmlSpecial[byte]) continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (byte) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case 0x7F:
        AppendUtf8(out, 0x2421);  // ␡
        break;
      default:
        AppendUtf8(out, 0x2400 + byte);  // ␀, ␛, ...
    }
  }
  out.append(text.data() + plain, text.size() - plain);
}

std::string ReadableName(std::string_view name) {
  for (std::size_t at = 0; at < name.size();) {
    char32_t character = 0;
    std::size_t length = 0;
    if (!DecodeUtf8(name.substr(at), character, length)) {
      std::string text;
      AppendCp932AsUtf8(text, name);
      return text;
    }
    at += length;
  }
  return std::string(name);
}

void AppendCp932AsHtml(std::string& out, std::string_view cp932, std::string& scratch) {
  scratch.clear();
  AppendCp932AsUtf8(scratch, cp932);
  AppendEscapedHtml(out, scratch);
}

// Bytes a JavaScript string in a <script> element cannot hold as they are.
constexpr std::array<bool, 256> kJsSpecial = [] {
  std::array<bool, 256> special{};
  for (int byte = 0; byte < 32; ++byte) special[byte] = true;
  for (unsigned char byte : std::string_view("\"\\<\x7f")) special[byte] = true;
  return special;
}();

void AppendJsString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!kJsSpecial[byte]) continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  out.append(text.data() + plain, text.size() - plain);
}

namespace {

// Bytes a folded text may not copy as they are: capital letters, the leads
// of the characters that fold (U+2000..U+2FFF, U+3000..U+3FFF,
// U+F000..U+FFFF), and for a JavaScript string those it escapes.
template <bool kJs>
constexpr std::array<bool, 256> kFoldStart = [] {
  std::array<bool, 256> start{};
  for (int byte = 'A'; byte <= 'Z'; ++byte) start[byte] = true;
  start[0xE2] = start[0xE3] = start[0xEF] = true;
  if (kJs) {
    for (int byte = 0; byte < 256; ++byte) start[byte] = start[byte] || kJsSpecial[byte];
  }
  return start;
}();

// Whether the character of the bytes `lead` (U+2xxx or U+3xxx), `second`
// and `third` is whole and folds to itself: all but the ideographic space,
// the wave dash, the voiced marks and the others of kPairs there.
inline bool FoldsToItself(unsigned char lead, unsigned char second, unsigned char third) {
  if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) return false;
  const char32_t code = ((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F);
  static_assert(
      std::none_of(kPairs.begin(), kPairs.end(),
                   [](const auto& pair) { return pair.first >= 0x3040 && pair.first < 0x4000; }),
      "kana and what follows them are taken as folding to themselves");
  if (code >= 0x3040) return code < 0x3099 || code > 0x309C;  // kana, most of them
  if (code == 0x3000) return false;
  return OneOfAPair(code) == code;
}

template <bool kJs>
void Fold(std::string& out, std::string_view text) {
  const std::array<char32_t, 63>& halfWidth = HalfWidthCodes();
  const std::array<bool, 256>& special = kFoldStart<kJs>;
  // Where the last character appended starts, and what it is: a voiced mark
  // may join it.
  std::size_t lastAt = std::string::npos;
  char32_t last = 0;
  const auto put = [&](char32_t code) {
    lastAt = out.size();
    last = code;
    AppendUtf8(out, code);
  };
  for (std::size_t i = 0; i < text.size();) {
    // Most bytes are copied as they are, a run at a time: kana and the
    // other characters of three bytes that fold to themselves with them.
    std::size_t run = i;
    while (run < text.size()) {
      const auto lead = static_cast<unsigned char>(text[run]);
      if (!special[lead]) {
        ++run;
      } else if ((lead == 0xE3 || lead == 0xE2) && run + 2 < text.size() &&
                 FoldsToItself(lead, static_cast<unsigned char>(text[run + 1]),
                               static_cast<unsigned char>(text[run + 2]))) {
        run += 3;
      } else {
        break;
      }
    }
    if (run > i) {
      out.append(text.data() + i, run - i);
      lastAt = std::string::npos;
      // A kana at the run's end may take a voiced mark.
      if (run - i >= 3 && static_cast<unsigned char>(text[run - 3]) == 0xE3 &&
          (static_cast<unsigned char>(text[run - 2]) & 0xC0) == 0x80 &&
          (static_cast<unsigned char>(text[run - 1]) & 0xC0) == 0x80) {
        lastAt = out.size() - 3;
        last = 0x3000 | ((static_cast<unsigned char>(text[run - 2]) & 0x3F) << 6) |
               (static_cast<unsigned char>(text[run - 1]) & 0x3F);
      }
      i = run;
      if (i == text.size()) break;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      lastAt = std::string::npos;
      ++i;
      if (byte >= 'A' && byte <= 'Z') {
        out += static_cast<char>(byte + 32);
      } else {
        AppendJsString(out, std::string_view(text.data() + i - 1, 1));
      }
      continue;
    }
    if (i + 2 >= text.size() || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80 ||
        (static_cast<unsigned char>(text[i + 2]) & 0xC0) != 0x80) {
      out += text[i++];  // no whole character: as it is
      lastAt = std::string::npos;
      continue;
    }
    char32_t code = ((byte & 0x0F) << 12) |
                    ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                    (static_cast<unsigned char>(text[i + 2]) & 0x3F);
    const std::string_view original = text.substr(i, 3);
    i += 3;
    if (code == 0x3000) {
      code = ' ';
    } else if (code >= 0xFF01 && code <= 0xFF5E) {
      code -= 0xFEE0;
      if (code >= 'A' && code <= 'Z') code += 32;
    } else if (code >= 0xFF61 && code <= 0xFF9F) {
      code = halfWidth[code - 0xFF61];
    } else if (code == 0x3099) {
      code = 0x309B;
    } else if (code == 0x309A) {
      code = 0x309C;
    } else if (const char32_t paired = OneOfAPair(code); paired != code) {
      code = paired;
    } else if (code != 0x309B && code != 0x309C) {
      lastAt = out.size();  // folds to itself, as most kana do
      last = code;
      out += original;
      continue;
    }
    if ((code == 0x309B || code == 0x309C) && lastAt != std::string::npos) {
      if (const char32_t voiced = Voiced(last, code == 0x309C); voiced != 0) {
        out.resize(lastAt);
        AppendUtf8(out, voiced);
        lastAt = std::string::npos;
        continue;
      }
    }
    if (code < 0x80) {
      // Full-width ASCII: the character a JavaScript string may escape.
      const char ascii = static_cast<char>(code);
      if (kJs) {
        AppendJsString(out, std::string_view(&ascii, 1));
      } else {
        out += ascii;
      }
      lastAt = std::string::npos;
      continue;
    }
    put(code);
  }
}

}  // namespace

void AppendSearchFolded(std::string& out, std::string_view text) { Fold<false>(out, text); }

void AppendSearchFoldedJs(std::string& out, std::string_view text) { Fold<true>(out, text); }

namespace {

// A character of code page 932 as a page and the folded text of the search
// hold it, and how it meets a voiced mark after it.
struct alignas(32) RenderedCharacter {
  enum class Kind : std::uint8_t { kOther, kKana, kMark };
  char html[8] = {};
  char folded[8] = {};
  std::uint8_t htmlLength = 0;
  std::uint8_t foldedLength = 0;
  Kind kind = Kind::kOther;
  bool whole = true;  // false: a pair the decoder does not take (its lead alone)
  char16_t code = 0;  // a kana's folded code point; a mark's (U+309B, U+309C)
};

// Every character of code page 932 decoded, escaped and folded once: a text
// is then made html and search text in one pass over its own bytes.
class RenderTable {
 public:
  RenderTable() : pairs_(60 * 256) {
    for (int byte = 0; byte < 256; ++byte) {
      rows_[byte] = -1;
      single_[byte] = Of(std::string(1, static_cast<char>(byte)));
    }
    int row = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
      rows_[lead] = static_cast<std::int16_t>(row);
      for (int trail = 0; trail < 256; ++trail) {
        pairs_[row * 256 + trail] = Of({static_cast<char>(lead), static_cast<char>(trail)});
      }
      ++row;
    }
  }
  const RenderedCharacter& Single(unsigned char byte) const { return single_[byte]; }
  // The pair that `lead` starts, or null when it is no lead byte.
  const RenderedCharacter* Pairs(unsigned char lead) const {
    return rows_[lead] < 0 ? nullptr : &pairs_[static_cast<std::size_t>(rows_[lead]) * 256];
  }

 private:
  static RenderedCharacter Of(const std::string& cp932) {
    RenderedCharacter character;
    std::string utf8;
    AppendCp932AsUtf8(utf8, cp932);
    std::size_t length = 0;
    const char32_t code = CodePointAt(utf8, 0, length);
    if (length != utf8.size()) {
      character.whole = false;  // the lead byte alone, then the other
      return character;
    }
    std::string html, folded;
    AppendEscapedHtml(html, utf8);
    AppendSearchFoldedJs(folded, utf8);
    character.htmlLength = static_cast<std::uint8_t>(html.size());
    html.copy(character.html, html.size());
    character.foldedLength = static_cast<std::uint8_t>(folded.size());
    folded.copy(character.folded, folded.size());
    if (code == 0x309B || code == 0x309C || code == 0x3099 || code == 0x309A || code == 0xFF9E ||
        code == 0xFF9F) {
      character.kind = RenderedCharacter::Kind::kMark;
      character.code = code == 0x309B || code == 0x3099 || code == 0xFF9E ? 0x309B : 0x309C;
      return character;
    }
    const char32_t foldedCode = CodePointAt(folded, 0, length);
    if (length == folded.size() &&
        (Voiced(foldedCode, false) != 0 || Voiced(foldedCode, true) != 0)) {
      character.kind = RenderedCharacter::Kind::kKana;
      character.code = static_cast<char16_t>(foldedCode);
    }
    return character;
  }

  std::array<std::int16_t, 256> rows_{};
  std::array<RenderedCharacter, 256> single_;
  std::vector<RenderedCharacter> pairs_;
};

const RenderTable& Rendered() {
  static const RenderTable table;
  return table;
}

}  // namespace

void AppendCp932AsHtmlAndFolded(std::string& html, std::string& folded, std::string_view cp932) {
  const RenderTable& table = Rendered();
  // Put together on the stack and appended in pieces. Where the last kana
  // folded stands, counted in `folded` and its chunk together: a voiced mark
  // may join it.
  constexpr std::size_t kChunk = 8192;
  char htmlChunk[kChunk];
  char foldedChunk[kChunk];
  std::size_t htmlUsed = 0, foldedUsed = 0;
  std::size_t lastAt = std::string::npos;
  char32_t last = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(cp932.data());
  const auto* const end = in + cp932.size();
  // A block of input at a time, whose html and folded text fit the room
  // left in the chunks (no byte gives more than six bytes of either).
  constexpr std::size_t kBlock = 512;
  const unsigned char* block = in;
  while (in < end) {
    if (in >= block) {
      if (htmlUsed > kChunk - 6 * kBlock - 16 || foldedUsed > kChunk - 6 * kBlock - 16) {
        html.append(htmlChunk, htmlUsed);
        folded.append(foldedChunk, foldedUsed);
        htmlUsed = foldedUsed = 0;
      }
      block = in + std::min<std::size_t>(kBlock, static_cast<std::size_t>(end - in));
    }
    const RenderedCharacter* character = &table.Single(*in);
    const RenderedCharacter* pairs = table.Pairs(*in);
    if (pairs != nullptr && end - in >= 2 && pairs[in[1]].whole) {
      character = &pairs[in[1]];
      in += 2;
    } else {
      ++in;  // a byte that starts no character is one (U+FFFD)
    }
    std::memcpy(htmlChunk + htmlUsed, character->html, 8);
    htmlUsed += character->htmlLength;
    if (character->kind == RenderedCharacter::Kind::kMark && lastAt != std::string::npos) {
      if (const char32_t voiced = Voiced(last, character->code == 0x309C); voiced != 0) {
        // The kana is the last thing folded, in the chunk or already out.
        if (foldedUsed > 0) {
          foldedUsed = lastAt - folded.size();
        } else {
          folded.resize(lastAt);
        }
        std::string joined;
        AppendUtf8(joined, voiced);
        joined.copy(foldedChunk + foldedUsed, joined.size());
        foldedUsed += joined.size();
        lastAt = std::string::npos;
        continue;
      }
    }
    if (character->kind == RenderedCharacter::Kind::kKana) {
      lastAt = folded.size() + foldedUsed;
      last = character->code;
    } else {
      lastAt = std::string::npos;
    }
    std::memcpy(foldedChunk + foldedUsed, character->folded, 8);
    foldedUsed += character->foldedLength;
  }
  html.append(htmlChunk, htmlUsed);
  folded.append(foldedChunk, foldedUsed);
}

std::string_view HalfWidthKatakanaTable() { return kHalfWidthKatakana; }

std::string PairedCharactersJs() {
  std::string table = "{";
  for (const auto& [from, to] : kPairs) {
    if (table.size() > 1) table += ",";
    table += std::to_string(static_cast<std::uint32_t>(from)) + ":" +
             std::to_string(static_cast<std::uint32_t>(to));
  }
  return table + "}";
}

}  // namespace pelavoro
