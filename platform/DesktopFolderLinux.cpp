/*
 * Finds the desktop folder by reading the user-dirs file in the configuration folder.
 * ReadDesktopPath gathers the environment's values and hands them to DesktopPathFor, which loads
 * the file and lets DesktopFromUserDirs pick the entry and Unquote its value. A file that can't be
 * opened, or an entry that is missing or malformed, leads to Desktop under the home folder
 * instead.
 */
#include "platform/DesktopFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/UserFolders.h"

namespace pelavoro {
namespace {

// The text between the double quotes of a user-dirs value, with its
// backslash escapes resolved; nullopt when it is not one quoted text.
std::optional<std::string> Unquote(std::string_view value) {
  if (value.size() < 2 || value.front() != '"') return std::nullopt;
  std::string text;
  for (std::size_t i = 1; i < value.size(); ++i) {
    const char byte = value[i];
    if (byte == '"') {
      // Only blanks may follow the closing quote; other trailing text makes the whole value
      // invalid.
      return value.substr(i + 1).find_first_not_of(" \t") == std::string_view::npos
                 ? std::optional<std::string>(text)
                 : std::nullopt;
    }
    if (byte == '\\') {
      if (++i == value.size()) return std::nullopt;
      text += value[i];
    } else {
      text += byte;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DesktopFromUserDirs(std::string_view contents, std::string_view home) {
  constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
  while (!contents.empty()) {
    const std::size_t end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    contents = end == std::string_view::npos ? std::string_view() : contents.substr(end + 1);
    // On a line of blanks alone the search gives npos; min cuts that to the line's length, as
    // remove_prefix must not go past the end.
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (!line.starts_with(kKey)) continue;
    const std::optional<std::string> value = Unquote(line.substr(kKey.size()));
    // The first entry decides: a malformed one ends the search even if a good one follows.
    if (!value) return std::nullopt;
    if (*value == "$HOME") return std::string(home);
    // Dropping the 5 characters of "$HOME" keeps the slash: "$HOME/Work" with home "/home/u" gives
    // "/home/u/Work".
    if (value->starts_with("$HOME/")) return std::string(home) + value->substr(5);
    if (value->starts_with("/")) return value;
    return std::nullopt;
  }
  return std::nullopt;
}

std::string DesktopPathFor(const char* home, const char* xdgConfigHome) {
  if (home == nullptr) return {};
  const std::string configHome = ConfigHomeFor(xdgConfigHome, home);
  if (std::ifstream in{configHome + "/user-dirs.dirs", std::ios::binary}) {
    const std::string contents{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    if (auto desktop = DesktopFromUserDirs(contents, home)) return *desktop;
  }
  return std::string(home) + "/Desktop";
}

std::filesystem::path XdgDesktopFolder::ReadDesktopPath() const {
  // Without HOME the password database knows the home folder.
  const std::string home = HomeFolder();
  return DesktopPathFor(home.empty() ? nullptr : home.c_str(), std::getenv("XDG_CONFIG_HOME"));
}

std::unique_ptr<DesktopFolder> SystemDesktopFolder() {
  return std::make_unique<XdgDesktopFolder>();
}

}  // namespace pelavoro
