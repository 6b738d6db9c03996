// The language the person reads the programs' messages in.
#pragma once

#include "file/FileFailure.h"

namespace pelavoro {

// Japanese under a Japanese locale (on Linux the locale of messages that
// LC_ALL, LC_MESSAGES or LANG names; on Windows a Japanese display
// language), else English.
Language MessageLanguage();

}  // namespace pelavoro
