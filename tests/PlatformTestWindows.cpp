// The desktop services of the Windows build, as far as wine can show them.
#include <gtest/gtest.h>

#include "file/PathText.h"
#include "platform/DesktopFolder.h"
#include "platform/ProgramFile.h"
#include "platform/UserFolders.h"

namespace pelavoro {
namespace {

TEST(WindowsPlatform, KnownFoldersAndTheProgramFile) {
  const std::filesystem::path desktop = SystemDesktopFolder()->ReadDesktopPath();
  EXPECT_TRUE(desktop.is_absolute()) << PathText(desktop);
  EXPECT_TRUE(ConfigHome().is_absolute()) << PathText(ConfigHome());
  const std::filesystem::path program = ProgramFilePath();
  EXPECT_TRUE(program.is_absolute());
  EXPECT_EQ(program.filename(), "platform_tests.exe");
}

TEST(WindowsPlatform, TitleAndFolderAreCutAtEverySeparator) {
  EXPECT_EQ(ApplicationTitle("C:\\Program Files\\Pelavoro\\PELAVORO.EXE"), "Pelavoro");
  EXPECT_EQ(ApplicationTitle("C:PELAVORO.EXE"), "Pelavoro");
  EXPECT_EQ(ApplicationTitle("C:/tools/pelavoro.exe"), "pelavoro");
  // A UTF-8 folder name ending in a byte that a Shift_JIS reading would
  // take for a lead byte does not hide the separator after it.
  EXPECT_EQ(ApplicationTitle("C:\\\xe3\x83\x95\\Name.exe"), "Name");
}

}  // namespace
}  // namespace pelavoro
