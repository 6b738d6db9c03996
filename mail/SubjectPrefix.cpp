/*
 * Fills the message number into a subject template in one pass from left to right, with one
 * function for double-byte text and one for UTF-8. The number goes straight to the result and is
 * not searched for markers itself, and a backslash without "#" behind it stays as typed.
 */
#include "mail/SubjectPrefix.h"

#include "text/ShiftJis.h"
#include "text/Utf8.h"

namespace pelavoro {

std::string ExpandPrefix(std::string_view prefix, std::string_view number) {
  std::string expanded;
  expanded.reserve(prefix.size() + number.size());
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (prefix[i] == '\\' && i + 1 < prefix.size() && prefix[i + 1] == '#' &&
        !IsSecondByte(prefix, i + 1)) {
      // The "#" is skipped as well: "[\#]" with the number 00123 gives "[00123]".
      expanded += number;
      ++i;
    } else {
      expanded += prefix[i];
    }
  }
  return expanded;
}

std::string ExpandUnicodePrefix(std::string_view prefix, std::string_view number) {
  // No second-byte check is needed here: in UTF-8 the byte of "\" is never part of a longer
  // character.
  constexpr std::string_view kMarkers[] = {"\\#", "\u00a5#"};
  std::string expanded;
  expanded.reserve(prefix.size() + number.size());
  std::size_t i = 0;
  while (i < prefix.size()) {
    bool marker = false;
    for (const std::string_view m : kMarkers) {
      if (prefix.substr(i).starts_with(m)) {
        expanded += number;
        i += m.size();
        marker = true;
        break;
      }
    }
    if (!marker) expanded += prefix[i++];
  }
  return expanded;
}

std::string PrefixText(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t character = 0;
    std::size_t length = 0;
    if (!DecodeUtf8(utf8, character, length)) {
      text += '?';
      utf8.remove_prefix(Utf8UnitLength(utf8));
      continue;
    }
    if (character < 0x20 || character == 0x7F) {
      text += ' ';
    } else {
      text.append(utf8.substr(0, length));
    }
    utf8.remove_prefix(length);
  }
  return text;
}

}  // namespace pelavoro
