// The search data of a site, written once its logs are: its messages by
// date in pieces of kMessagesPerPiece ("search-0001.js"...), and an index
// that gives for each character and each pair of characters in a row of the
// folded texts the pieces and their messages that hold it, in pieces of its
// own by a hash of the key ("terms-0001.js"...), so that a search loads only the pieces its
// words need and then searches them as written. Built with bounded memory:
// the pieces' keys are sorted in runs of about `runBytes`, spilled, then
// merged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "html/PageFile.h"
#include "html/SearchTexts.h"
#include "html/Spill.h"

namespace pelavoro {

// Few enough that a word in few messages loads little, enough that a large
// archive is not millions of files; one bit each in the index's lists.
inline constexpr std::size_t kMessagesPerPiece = 16;

// A character alone (its code point) or a pair of them in a row.
using SearchKey = std::uint64_t;
inline SearchKey PairKey(char32_t first, char32_t second) {
  return ((static_cast<SearchKey>(first) + 1) << 21) | second;
}
// What decides the index piece of a key; search.js computes the same.
std::uint32_t KeyHash(SearchKey key);
// The key's characters (UTF-8).
std::string KeyText(SearchKey key);
// Calls `take` with the keys of the folded text `folded` (UTF-8) that tell
// every key it holds: each pair of characters in a row within a line, and
// the character of a line of one (every other character is in a pair).
template <typename Take>
void ForEachKey(std::string_view folded, Take&& take);

// A piece that holds a key, and which of its messages do (bit n: its n-th
// message).
struct PieceMessages {
  std::uint32_t piece;
  std::uint16_t messages;
};
inline constexpr std::uint16_t kEveryMessage = 0xFFFF;

// Appends the list `pieces` (ascending) as search.js reads it: numbers in
// base 32 digits from the lowest, of the characters of kListDigits (the
// first 32 end a number), two for each run of pieces in a row of which
// every message holds the key (the gap before it, and twice its length less
// one) and for each other piece (the gap before it, and twice the bits of
// its messages plus one).
inline constexpr std::string_view kListDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
void AppendPieceList(std::string& out, std::span<const PieceMessages> pieces);

struct SearchIndexWritten {
  std::size_t messages = 0;
  std::size_t pieces = 0;
  std::size_t termPieces = 0;  // a power of two
};

// Writes the search data of the messages of `texts` whose logs are in the
// site (`siteLog`, as SearchTexts::ByDate takes it) into `folder`, the
// site's top. `links[n]`: the link from the top to the folder of the site's
// n-th log ("forum/", or "" for a site of one log).
SearchIndexWritten WriteSearchIndex(SearchTexts& texts, const std::vector<std::size_t>& siteLog,
                                    std::span<const std::string> links, SiteFolder& folder,
                                    Spill& runs, std::size_t runBytes = 4 << 20);

template <typename Take>
void ForEachKey(std::string_view folded, Take&& take) {
  char32_t last = 0;
  bool hasLast = false, alone = false;
  for (std::size_t at = 0; at < folded.size();) {
    const auto byte = static_cast<unsigned char>(folded[at]);
    char32_t code = byte;
    std::size_t length = 1;
    if (byte >= 0xE0 && byte < 0xF0 && at + 3 <= folded.size()) {
      // Kana and kanji, most of a Japanese text.
      length = 3;
      code = ((byte & 0x0F) << 12) | ((static_cast<unsigned char>(folded[at + 1]) & 0x3F) << 6) |
             (static_cast<unsigned char>(folded[at + 2]) & 0x3F);
    } else if (byte >= 0x80) {
      const std::size_t size = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      if (byte >= 0xC0 && at + size <= folded.size()) {
        length = size;
        code = byte & (0x3F >> (size - 1));
        for (std::size_t i = 1; i < size; ++i) {
          code = (code << 6) | (static_cast<unsigned char>(folded[at + i]) & 0x3F);
        }
      }
    }
    at += length;
    if (code == '\n') {
      if (hasLast && alone) take(static_cast<SearchKey>(last));
      hasLast = false;
      continue;
    }
    alone = !hasLast;
    if (hasLast) take(PairKey(last, code));
    last = code;
    hasLast = true;
  }
  if (hasLast && alone) take(static_cast<SearchKey>(last));
}

}  // namespace pelavoro
