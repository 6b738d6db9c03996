/*
 * Converts between paths, UTF-8 and wide text, letting std::filesystem::path do the work.
 */
#include "file/PathText.h"

#include "text/CodePage.h"

namespace pelavoro {

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string ShownPathText(const std::filesystem::path& path) { return ShownName(PathText(path)); }

std::filesystem::path PathFromUtf8(std::string_view text) {
  // The char8_t string makes path read the bytes as UTF-8; plain char would mean the native narrow
  // encoding.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8OfWide(std::wstring_view wide) {
  return PathText(std::filesystem::path(std::wstring(wide)));
}

std::wstring WideOfUtf8(std::string_view text) { return PathFromUtf8(text).wstring(); }

}  // namespace pelavoro
