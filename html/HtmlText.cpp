#include "html/HtmlText.h"

#include "html/CodePoints.h"
#include "html/SearchText.h"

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

}  // namespace pelavoro
