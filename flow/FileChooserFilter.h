// The file chooser's single "all files" entry.
#pragma once

#include <string_view>

namespace pelavoro {

// The entry as people see it.
inline constexpr std::string_view kAllFilesFilterText = "すべてのファイル (*.*)";
// The pattern it matches with: "*.*" would hide every file without a dot.
inline constexpr std::string_view kAllFilesPattern = "*";
// The entry in a desktop's own file dialog, which matches the written
// pattern itself.
inline constexpr std::string_view kDesktopAllFilesFilterText = "すべてのファイル (*)";

}  // namespace pelavoro
