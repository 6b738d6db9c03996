/*
 * Derives the title from the path's text alone, without touching the file system.
 */
#include "platform/ProgramFile.h"

#include "file/FileHandle.h"

namespace pelavoro {

std::string ApplicationTitle(std::string_view programPath) {
  const std::size_t separator = programPath.find_last_of(FolderSeparators());
  std::string_view name =
      separator == std::string_view::npos ? programPath : programPath.substr(separator + 1);
  name = name.substr(0, name.find('.'));
  std::string title(name);
  for (std::size_t i = 1; i < title.size(); ++i) {
    // Only ASCII capitals change, so the bytes of UTF-8 letters stay intact: "MyTool.bin" gives
    // "Mytool".
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] + 32);
  }
  return title;
}

}  // namespace pelavoro
