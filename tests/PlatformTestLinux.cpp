#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/DesktopFolder.h"
#include "platform/FolderOpener.h"
#include "platform/ProgramFile.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {
namespace {

using testing::TempDir;
using testing::WriteBytes;

TEST(ProgramFile, ApplicationTitle) {
  EXPECT_EQ(ApplicationTitle("/opt/pelavoro/Pelavoro"), "Pelavoro");
  EXPECT_EQ(ApplicationTitle("/opt/PELAVORO.EXE"), "Pelavoro");
  // The name ends at its first dot, not its last, and dots in folder names do not count. The first
  // letter keeps its case while the rest become lower case.
  EXPECT_EQ(ApplicationTitle("/a.b/pELAVORO.x.y"), "pelavoro");
  EXPECT_EQ(ApplicationTitle("Name"), "Name");
  EXPECT_EQ(ApplicationTitle("/x/.hidden"), "");
  // Only ASCII letters change case; the UTF-8 bytes pass through. The literals are split because C
  // and D are hex digits and would be read into the \x95 escape.
  EXPECT_EQ(ApplicationTitle("/x/AB\xe3\x83\x95"
                             "CD"),
            "Ab\xe3\x83\x95"
            "cd");
  EXPECT_TRUE(ProgramFilePath().is_absolute());
}

TEST(DesktopFolder, UserDirsEntry) {
  struct Case {
    std::string contents;
    std::optional<std::string> expected;
  };
  // The value must be quoted on both sides and be absolute or begin with $HOME, which has to end
  // at a slash or the closing quote: $HOMEX is refused. A backslash before a quote is dropped.
  const Case cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/u/Desktop"},
      {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\n  XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n",
       "/home/u/デスクトップ"},
      {"XDG_DESKTOP_DIR=\"$HOME\"\n", "/home/u"},
      {"XDG_DESKTOP_DIR=\"/srv/desk top\"\n", "/srv/desk top"},
      {"XDG_DESKTOP_DIR=\"$HOME/a\\\"b\"\n", "/home/u/a\"b"},
      {"XDG_DESKTOP_DIR=\"relative\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=$HOME/Desktop\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"$HOMEX\"\n", std::nullopt},
      {"XDG_MUSIC_DIR=\"$HOME/m\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DesktopFromUserDirs(c.contents, "/home/u"), c.expected) << c.contents;
  }
}

TEST(DesktopFolder, LookupThroughTheEnvironment) {
  TempDir home;
  const std::string homePath = home.path().string();
  // file missing
  EXPECT_EQ(DesktopPathFor(homePath.c_str(), nullptr), homePath + "/Desktop");
  // file in the default place
  std::filesystem::create_directories(home / ".config");
  WriteBytes(home / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(DesktopPathFor(homePath.c_str(), nullptr), homePath + "/Schreibtisch");
  // XDG_CONFIG_HOME points elsewhere, where the entry is missing
  std::filesystem::create_directories(home / "cfg");
  WriteBytes(home / "cfg" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/m\"\n");
  const std::string config = (home / "cfg").string();
  // A file without the entry leads to the plain Desktop default, not back to .config, whose entry
  // would give Schreibtisch.
  EXPECT_EQ(DesktopPathFor(homePath.c_str(), config.c_str()), homePath + "/Desktop");
  // HOME unset: the output folder then sits at the root
  EXPECT_EQ(DesktopPathFor(nullptr, config.c_str()), "");

  ::setenv("HOME", homePath.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(XdgDesktopFolder().ReadDesktopPath(), homePath + "/Schreibtisch");
}

TEST(FolderOpener, FolderNameIsOneArgumentAndRunsNothing) {
  TempDir dir;
  // A stand-in xdg-open, first on PATH, that records its arguments.
  const auto record = dir / "arguments";
  // The script writes to a temporary name and then renames it, so the waiting loop below cannot
  // see a half-written record.
  WriteBytes(dir / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.string() +
                                   ".tmp'\n" + "mv '" + record.string() + ".tmp' '" +
                                   record.string() + "'\n");
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  // The old PATH stays behind the new folder because the script still needs mv.
  const std::string path = dir.path().string() + ":" + std::getenv("PATH");
  ::setenv("PATH", path.c_str(), 1);

  const std::string folder =
      dir.path().string() + "/a b'\"$(touch pwned);`touch pwned2`$HOME; ~EML";
  XdgFolderOpener().OpenFolder(folder);
  // The script may still be running when OpenFolder returns, so the test polls for up to 500 times
  // 10 ms, five seconds.
  for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The leading 1 is the argument count: the blank and quotes in the name did not split it.
  EXPECT_EQ(testing::ReadBytes(record), "1\n" + folder + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

// A page goes to xdg-open only when there is a browser for it to start.
// A page goes to the desktop's program for html through xdg-open; when the
// desktop has none, or names this program, to the browser itself; with no
// browser at all, nowhere.
TEST(FolderOpener, APageOpensOnlyWithABrowser) {
  const testing::TempDir dir;
  const auto standIn = [&dir](const std::string& name, const std::string& script) {
    WriteBytes(dir / name, "#!/bin/sh\n" + script);
    std::filesystem::permissions(dir / name, std::filesystem::perms::owner_all);
  };
  // Each notes who was asked to show what.
  const auto recording = [&dir](const std::string& who) {
    const std::string record = (dir / "shown").string();
    return "printf '" + who + " %s\\n' \"$@\" > '" + record + ".tmp'\n/bin/mv '" + record +
           ".tmp' '" + record + "'\n";
  };
  const auto shown = [&dir] {
    for (int i = 0; i < 500 && !std::filesystem::exists(dir / "shown"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string said = testing::ReadBytes(dir / "shown");
    std::filesystem::remove(dir / "shown");
    return said;
  };
  standIn("xdg-open", recording("xdg-open"));
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath != nullptr ? oldPath : "";
  const char* oldBrowser = std::getenv("BROWSER");
  const std::string savedBrowser = oldBrowser != nullptr ? oldBrowser : "";
  ::unsetenv("BROWSER");
  ::setenv("PATH", dir.path().c_str(), 1);
  const XdgFolderOpener opener((dir / "xdg-open").string());
  const std::string page = (dir / "index.html").string();
  EXPECT_FALSE(opener.OpenPage(page));  // xdg-open, but no browser

  standIn("x-www-browser", recording("browser"));
  EXPECT_TRUE(opener.OpenPage(page));  // no program for html known
  EXPECT_EQ(shown(), "browser " + page + "\n");
  standIn("xdg-mime", "echo pelavoro.desktop\n");
  EXPECT_TRUE(opener.OpenPage(page));
  EXPECT_EQ(shown(), "browser " + page + "\n");
  standIn("xdg-mime", "[ \"$*\" = 'query default text/html' ] && echo firefox-esr.desktop\n");
  EXPECT_TRUE(opener.OpenPage(page));
  EXPECT_EQ(shown(), "xdg-open " + page + "\n");

  ::setenv("PATH", saved.c_str(), 1);
  if (oldBrowser != nullptr) ::setenv("BROWSER", savedBrowser.c_str(), 1);
}

// The folder opener says whether the folder is on its way: xdg-open's
// "no method" (status 3) is no file manager, another status a failure, a
// missing xdg-open a program that cannot be started; one still running
// after a while (a file manager in the foreground) is on its way.
TEST(FolderOpener, SaysWhyAFolderIsNotShown) {
  const testing::TempDir dir;
  const struct {
    std::string script;
    NotShown why;
    int error;
  } cases[] = {
      {"exit 0", NotShown::None, 0},
      {"exit 3", NotShown::NoProgram, 0},
      {"exit 4", NotShown::Failed, 4},
      {"exec sleep 3", NotShown::None, 0},
  };
  for (const auto& row : cases) {
    WriteBytes(dir / "opener", "#!/bin/sh\n" + row.script + "\n");
    std::filesystem::permissions(dir / "opener", std::filesystem::perms::owner_all);
    const ShowOutcome outcome = XdgFolderOpener((dir / "opener").string()).OpenFolder("/tmp");
    EXPECT_EQ(outcome.why, row.why) << row.script;
    EXPECT_EQ(outcome.error, row.error) << row.script;
  }
  const ShowOutcome missing = XdgFolderOpener("/nonexistent/xdg-open").OpenFolder("/tmp");
  EXPECT_EQ(missing.why, NotShown::NotStarted);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(missing.program, "/nonexistent/xdg-open");
}

}  // namespace
}  // namespace pelavoro

namespace pelavoro {
namespace {

TEST(DesktopFolder, WithoutHomeTheHomeFolderComesFromThePasswordDatabase) {
  const char* saved = std::getenv("HOME");
  // Copied because changing the environment may invalidate the pointer that getenv returned.
  const std::string home = saved != nullptr ? saved : "";
  ::unsetenv("HOME");
  const std::string desktop = XdgDesktopFolder().ReadDesktopPath();
  // HOME is put back before the assertions, since a failing ASSERT_NE leaves the test at once.
  if (saved != nullptr) ::setenv("HOME", home.c_str(), 1);
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  // Only the start is compared, as the user's own user-dirs.dirs may name another folder than
  // Desktop.
  EXPECT_TRUE(desktop.starts_with(std::string(user->pw_dir) + "/")) << desktop;
}

}  // namespace
}  // namespace pelavoro
