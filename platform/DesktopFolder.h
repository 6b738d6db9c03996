// Where the person's desktop folder is, the place of the output folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelavoro {

class DesktopFolder {
 public:
  virtual ~DesktopFolder() = default;
  // The desktop folder, or an empty path when there is none to be found.
  virtual std::filesystem::path ReadDesktopPath() const = 0;
};

// The desktop folder as the operating system the program runs on tells it.
std::unique_ptr<DesktopFolder> SystemDesktopFolder();

// Linux: the desktop of the freedesktop.org user-dirs file: XDG_DESKTOP_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs (by default $HOME/.config/user-dirs.dirs),
// else $HOME/Desktop; empty when HOME is unset.
class XdgDesktopFolder : public DesktopFolder {
 public:
  std::filesystem::path ReadDesktopPath() const override;
};

// The same lookup with the environment values given (nullptr for unset).
std::string DesktopPathFor(const char* home, const char* xdgConfigHome);

// XDG_DESKTOP_DIR of a user-dirs.dirs file, with "$HOME" expanded; nullopt
// when the entry is missing or not of the form "$HOME/..." or "/...".
std::optional<std::string> DesktopFromUserDirs(std::string_view contents, std::string_view home);

}  // namespace pelavoro
