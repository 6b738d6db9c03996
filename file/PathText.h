// Paths as text: bytes on Linux and UTF-16 on Windows meet the program's
// UTF-8 text here, without loss (on Linux the bytes pass unchanged).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pelavoro {

// The path as UTF-8 text for people and for the program's own texts.
std::string PathText(const std::filesystem::path& path);

// The path as a person reads it in a box or a menu: its text, or, when its
// bytes are no UTF-8 (a Linux name in Shift_JIS), those decoded as code page
// 932. Not to be turned back into a path.
std::string ShownPathText(const std::filesystem::path& path);

// The path that UTF-8 `text` names.
std::filesystem::path PathFromUtf8(std::string_view text);

// `name` (UTF-8) in the form under which the file system tells names apart:
// two names with one key name one file. Windows tells no names apart by
// case (ASCII letters here); Linux tells every byte apart.
std::string NameKey(std::string name);

// Wide text of the operating system (UTF-16 on Windows) to UTF-8 and back.
std::string Utf8OfWide(std::wstring_view wide);
std::wstring WideOfUtf8(std::string_view text);

}  // namespace pelavoro
