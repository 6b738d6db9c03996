#include "text/CodePage.h"

#include "text/Utf8.h"

namespace pelavoro {

std::string CharactersWithoutCp932Form(std::string_view utf8) {
  std::string lacking;
  char32_t character = 0;
  std::size_t length = 0;
  for (std::size_t at = 0; at < utf8.size(); at += length) {
    if (!DecodeUtf8(utf8.substr(at), character, length)) {
      length = Utf8UnitLength(utf8.substr(at));  // not a character: nothing to name
      continue;
    }
    const std::string_view one = utf8.substr(at, length);
    // UTF-8 never matches inside another character, so a search finds it
    // only where it was put whole.
    if (one != "?" && Utf8ToCp932(one) == "?" && lacking.find(one) == std::string::npos) {
      lacking.append(one);
    }
  }
  return lacking;
}

std::string ShownName(std::string_view name) {
  return IsValidUtf8(name) ? std::string(name) : Cp932ToUtf8(name);
}

}  // namespace pelavoro
