// The person's own folders as the freedesktop.org conventions place them.
#pragma once

#include <string>

namespace pelavoro {

// The home folder: $HOME, or without it the password database's entry;
// empty when there is none.
std::string HomeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else `home` + "/.config";
// empty when both are missing.
std::string ConfigHomeFor(const char* xdgConfigHome, const std::string& home);

// The same for the running program's environment.
std::string ConfigHome();

}  // namespace pelavoro
