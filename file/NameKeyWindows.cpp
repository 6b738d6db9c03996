/*
 * Lowers ASCII letters only: "Log.TXT" gives "log.txt", while bytes above 0x7F pass unchanged.
 */
#include <algorithm>

#include "file/PathText.h"

namespace pelavoro {

std::string NameKey(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  });
  return name;
}

}  // namespace pelavoro
