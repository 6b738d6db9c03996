/*
 * Works out the home and configuration folders from the environment, with the password database as
 * second source for the home.
 */
#include "platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace pelavoro {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset.
  if (home != nullptr && home[0] != '\0') return home;
  const passwd* user = ::getpwuid(::getuid());
  if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') return user->pw_dir;
  return {};
}

std::string ConfigHomeFor(const char* xdgConfigHome, const std::string& home) {
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return xdgConfigHome;
  // Without this test an empty home would give "/.config" at the root.
  return home.empty() ? std::string() : home + "/.config";
}

std::filesystem::path ConfigHome() {
  return ConfigHomeFor(std::getenv("XDG_CONFIG_HOME"), HomeFolder());
}

}  // namespace pelavoro
