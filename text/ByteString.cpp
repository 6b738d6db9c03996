/*
 * Stateless helpers that bring 1-based positions into range before making them 0-based offsets, so
 * substr never throws for a start past the end.
 */
#include "text/ByteString.h"

#include <algorithm>

namespace pelavoro {

std::string Cut(std::string_view text, std::int64_t start, std::int64_t count) {
  if (start < 1) start = 1;
  const auto length = static_cast<std::int64_t>(text.size());
  if (count <= 0 || start > length) return {};
  // Comparing count with what is left avoids start + count, which could overflow: "abcde" from 4
  // for 10 has 2 left and gives "de".
  const std::int64_t available = length - start + 1;
  return std::string(text.substr(static_cast<std::size_t>(start - 1),
                                 static_cast<std::size_t>(std::min(count, available))));
}

std::string Insert(std::string_view piece, std::string_view text, std::int64_t position) {
  const auto length = static_cast<std::int64_t>(text.size());
  const auto at = static_cast<std::size_t>(std::clamp<std::int64_t>(position, 1, length + 1) - 1);
  std::string result;
  result.reserve(text.size() + piece.size());
  result.append(text.substr(0, at));
  result.append(piece);
  result.append(text.substr(at));
  return result;
}

// The result points into the caller's bytes and must not outlive them.
std::string_view TrimTrailingBlanks(std::string_view text) {
  // Without the cast below, a signed char would make bytes of 128 and above negative and trim
  // them.
  std::size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(0, end);
}

std::string DecimalText(std::int64_t number) { return std::to_string(number); }

void AppendHexEscape(std::string& out, unsigned char byte) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  out += '=';
  // High half first: 0x3D gives "=3D".
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

}  // namespace pelavoro
