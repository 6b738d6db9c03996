/*
 * Returns the name unchanged, so names differing in one byte keep different keys.
 */
#include "file/PathText.h"

namespace pelavoro {

std::string NameKey(std::string name) { return name; }

}  // namespace pelavoro
