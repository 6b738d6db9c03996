// The running program's own file, and the title derived from its name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pelavoro {

// Full path of the running program file.
std::filesystem::path ProgramFilePath();

// The application title shown as the caption of message boxes: the program
// file's name without its folder, cut at its first ".", the first character
// unchanged and every later letter in lower case.
std::string ApplicationTitle(std::string_view programPath);

}  // namespace pelavoro
