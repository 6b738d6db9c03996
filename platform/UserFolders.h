// The person's own folders as the freedesktop.org conventions place them.
#pragma once

#include <filesystem>
#include <string>

namespace pelavoro {

// Linux: the home folder: $HOME, or without it the password database's entry;
// empty when there is none.
std::string HomeFolder();

// Linux: $XDG_CONFIG_HOME when it is an absolute path, else `home` + "/.config";
// empty when both are missing.
std::string ConfigHomeFor(const char* xdgConfigHome, const std::string& home);

// The folder where programs keep their settings files: on Linux the
// freedesktop.org one above for the running program's environment, on
// Windows the roaming application data folder.
std::filesystem::path ConfigHome();

}  // namespace pelavoro
