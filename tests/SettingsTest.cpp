/*
 * Pins how values are found in and put into INI text, and how settings are loaded and saved
 * through a real file. The first tests hand text straight to FindIniValue and WithIniValue; later
 * ones save or write a file in a temporary folder, then compare its bytes or what a load returns.
 * One Settings object is used across changes made to the file behind its back, so a load must read
 * the file anew. The tests that change the current folder or put a file beside the program undo
 * that before the checks that depend on it.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The text gathers what the reader tolerates: names in any case, blanks around names and values,
// both line ends. Among equal names the first counts, for sections as well as for keys.
TEST(IniFile, FindsValuesWhateverTheirOrderCaseAndSpacing) {
  const std::string contents =
      "; comment=1\r\n"
      "[Other]\r\n"
      "Prefix=wrong section\r\n"
      "  [ subject PREFIX ]  \r\n"
      "Effective = 1 \n"
      "\tpreFIX\t=  \"[\\#]\"  \r\n"
      "Prefix=second is ignored\r\n"
      "Empty=\r\n"
      "Single='x'\r\n"
      "Mixed=\"x'\r\n"
      "[Subject Prefix]\r\n"
      "Later=only the first section counts\r\n";
  // The line is a tab, preFIX, a tab, "=", blanks and "[\#]" in quotes: the blanks go first, then
  // one pair of quotes, which leaves [\#].
  EXPECT_EQ(FindIniValue(contents, "Subject Prefix", "Prefix"), "[\\#]");
  EXPECT_EQ(FindIniValue(contents, "Subject Prefix", "Effective"), "1");
  // A key without text gives an empty string, while an absent key gives nullopt. Callers need the
  // difference to keep an emptied prefix apart from one never set.
  EXPECT_EQ(FindIniValue(contents, "Subject Prefix", "Empty"), "");
  EXPECT_EQ(FindIniValue(contents, "Subject Prefix", "Single"), "x");
  // Quotes come off only as a pair of the same kind; this value opens with a double and ends with
  // a single one, so both stay.
  EXPECT_EQ(FindIniValue(contents, "Subject Prefix", "Mixed"), "\"x'");
  EXPECT_EQ(FindIniValue(contents, "Subject Prefix", "Later"), std::nullopt);
  EXPECT_EQ(FindIniValue(contents, "Subject Prefix", "Missing"), std::nullopt);
  EXPECT_EQ(FindIniValue(contents, "Missing", "Prefix"), std::nullopt);
  EXPECT_EQ(FindIniValue(contents, "Other", "Prefix"), "wrong section");
  // The line stands before the first section and begins with ";": an empty section name must not
  // reach it.
  EXPECT_EQ(FindIniValue(contents, "", "comment"), std::nullopt);
}

// The value is cut at 2047 bytes without an error, so the 3000 bytes lose their last 953.
TEST(IniFile, LongValueIsCut) {
  const std::string value(3000, 'v');
  EXPECT_EQ(FindIniValue("[S]\r\nK=" + value + "\r\n", "S", "K"), std::string(2047, 'v'));
}

// WithIniValue takes the whole old text and returns the whole new one, so each row would show a
// byte disturbed anywhere else.
TEST(IniFile, WriteChangesOnlyTheOneValue) {
  struct Case {
    const char* what;
    std::string before, after;
  };
  // The new value goes straight after the "=": "  PREFIX = old " becomes "  PREFIX =new", with its
  // indent and spelling kept. Line ends are the exception to leaving the rest alone: in the third
  // row the bare "\n" of [Other] comes back as "\r\n".
  const Case cases[] = {
      {"no file", "", "[Subject Prefix]\r\nPrefix=new\r\n"},
      {"replaced in place, key spelling kept",
       "; mine\r\n[subject prefix]\r\n  PREFIX = old \r\nEffective=1\r\n[Other]\r\nx=\"q\"\r\n",
       "; mine\r\n[subject prefix]\r\n  PREFIX =new\r\nEffective=1\r\n[Other]\r\nx=\"q\"\r\n"},
      {"key added at the end of its section, before blank lines",
       "[Subject Prefix]\r\nEffective=0\r\n\r\n[Other]\nx=1\n",
       "[Subject Prefix]\r\nEffective=0\r\nPrefix=new\r\n\r\n[Other]\r\nx=1\r\n"},
      {"key added to a section at the end of the file", "[Subject Prefix]",
       "[Subject Prefix]\r\nPrefix=new\r\n"},
      {"section added", "[Other]\r\nx=1\r\n",
       "[Other]\r\nx=1\r\n[Subject Prefix]\r\nPrefix=new\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithIniValue(c.before, "Subject Prefix", "Prefix", "new"), c.after) << c.what;
  }
}

// A switch is on for an integer other than zero, decimal or hexadecimal after 0x, 0X or $, with an
// optional sign and a blank before it.
TEST(Settings, SwitchParsing) {
  for (const char* on : {"1", "2", "0x10", "0X10", "$1F", " -2", "+7", "-0x1"}) {
    EXPECT_TRUE(ParseSwitch(on)) << on;
  }
  // Text that is no number as a whole counts as off instead of raising an error: a prefix or sign
  // without digits, a letter or blank after the digits, a number too large. So " -2" is on, but "1
  // " is off.
  for (const char* off : {"0", "", "yes", "0x", "$", "1x", "-", "00", "99999999999", "1 "}) {
    EXPECT_FALSE(ParseSwitch(off)) << off;
  }
}

// The slash itself is kept, so that folder and file name put together give the path again; a bare
// name has no folder and gives an empty string.
TEST(Settings, FolderOfPathIsUpToTheLastSlash) {
  EXPECT_EQ(FolderOfPath("/home/u/logs/forum.txt"), "/home/u/logs/");
  EXPECT_EQ(FolderOfPath("/forum.txt"), "/");
  EXPECT_EQ(FolderOfPath("forum.txt"), "");
  // A UTF-8 character ending in a lead-range byte must not hide the "/".
  EXPECT_EQ(FolderOfPath("/home/\xe3\x83\x95/x.log"), "/home/\xe3\x83\x95/");
}

// The open dialog takes a folder without its final separator, but a drive
// ("x:/") keeps it: "x:" alone is the drive's current folder.
TEST(Settings, TheInitialFolderLosesOneFinalSeparatorUnlessADriveEndsBeforeIt) {
  // Only one separator goes, so "/logs//" keeps its other one. In "/a:/b/" the colon does not
  // stand right before the final slash, so that slash goes as usual.
  const struct {
    std::string stored, folder;
  } rows[] = {
      {"", ""},           {"/", "/"},     {"/logs/", "/logs"}, {"/logs//", "/logs/"},
      {"/logs", "/logs"}, {"x:/", "x:/"}, {"x:", "x:"},        {"/a:/b/", "/a:/b"},
  };
  for (const auto& row : rows) {
    TempDir dir;
    // Written through IniFile, because SaveInitialDir keeps only the folder part of a path and
    // could not store "/logs" as it stands.
    IniFile(dir / "Pelavoro.ini").Write("Initial Dir", "Dir", row.stored);
    EXPECT_EQ(Settings(dir / "Pelavoro.ini").LoadInitialFolder().generic_string(), row.folder)
        << row.stored;
  }
}

// The existence check comes after the constructor and both loads, so none of them may create the
// file.
TEST(Settings, DefaultsWithoutFile) {
  TempDir dir;
  const Settings settings(dir / "Pelavoro.ini");
  EXPECT_EQ(settings.LoadInitialDir(), "");
  const PrefixSettings prefix = settings.LoadPrefixSettings();
  EXPECT_EQ(prefix.prefixTemplate, "[\\#]");
  EXPECT_FALSE(prefix.effective);
  EXPECT_FALSE(std::filesystem::exists(dir / "Pelavoro.ini"));  // reading creates nothing
}

TEST(Settings, SavedValuesReadBack) {
  TempDir dir;
  const Settings settings(dir / "Pelavoro.ini");
  settings.SaveInitialDir("/home/u/LOGS/FORUM.TXT");
  // The emptied template is stored as "Prefix=", a key that is present: the default [\#] stands in
  // only for an absent one.
  settings.SavePrefixSettings("", true);
  EXPECT_EQ(ReadBytes(dir / "Pelavoro.ini"),
            "[Initial Dir]\r\nDir=/home/u/LOGS/\r\n[Subject Prefix]\r\nPrefix=\r\nEffective=1\r\n");
  EXPECT_EQ(settings.LoadInitialDir(), "/home/u/LOGS/");
  const PrefixSettings prefix = settings.LoadPrefixSettings();
  EXPECT_EQ(prefix.prefixTemplate, "");  // empty, not the default
  EXPECT_TRUE(prefix.effective);

  // A second save must replace both values where they stand; the first of two equal keys wins, so
  // a line merely added below would never be read.
  settings.SavePrefixSettings("【\\#】", false);
  EXPECT_EQ(settings.LoadPrefixSettings().prefixTemplate, "【\\#】");
  EXPECT_FALSE(settings.LoadPrefixSettings().effective);
}

// Every value reads back as it was written: blanks at its ends and quotes
// of its own are kept by quoting it; other values are written as they are.
TEST(Settings, ValuesKeepTheirBlanksAndQuotes) {
  // A value is quoted only where the reader would otherwise change it: a blank at either end, or a
  // pair of quotes around the whole. "引用" in quotes is stored with two pairs; the reader takes off
  // the outer one and the value is whole again. A lone quote is no pair and stays plain.
  const struct {
    std::string value, line;
  } cases[] = {
      {" 会議室 ", "Prefix=\" 会議室 \""},
      {"会議室 ", "Prefix=\"会議室 \""},
      {"\t[\\#]", "Prefix=\"\t[\\#]\""},
      {"\"引用\"", "Prefix=\"\"引用\"\""},
      {"'x'", "Prefix=\"'x'\""},
      {"a \"b\" c", "Prefix=a \"b\" c"},
      {"\"", "Prefix=\""},
      {" ", "Prefix=\" \""},
      {"", "Prefix="},
      {"[\\#]", "Prefix=[\\#]"},
  };
  for (const auto& row : cases) {
    TempDir dir;
    const Settings settings(dir / "Pelavoro.ini");
    settings.SavePrefixSettings(row.value, true);
    EXPECT_EQ(settings.LoadPrefixSettings().prefixTemplate, row.value);
    // The line ends on both sides are part of the search, so the whole line must match and not
    // just a piece of it.
    EXPECT_NE(ReadBytes(dir / "Pelavoro.ini").find("\r\n" + row.line + "\r\n"), std::string::npos)
        << row.line;
  }
}

// The logs converted last: newest first, each once, at most four.
TEST(Settings, RecentLogsNewestFirstEachOnce) {
  TempDir dir;
  const Settings settings(dir / "Pelavoro.ini");
  EXPECT_TRUE(settings.LoadRecentLogs().empty());
  // The second save of a.log moves it to the front instead of listing it twice: a, b, a gives a,
  // b.
  for (const char* log : {"/l/a.log", "/l/b.log", "/l/a.log"}) settings.SaveRecentLog(log);
  EXPECT_EQ(settings.LoadRecentLogs(), (std::vector<std::string>{"/l/a.log", "/l/b.log"}));
  for (const char* log : {"/l/c.log", "/l/d.log", "/l/e.log"}) settings.SaveRecentLog(log);
  // Three more logs would make e, d, c, a, b; the limit of four drops b.log, the oldest.
  EXPECT_EQ(settings.LoadRecentLogs(),
            (std::vector<std::string>{"/l/e.log", "/l/d.log", "/l/c.log", "/l/a.log"}));
}

// One encoding per file: a new file and a hand-written UTF-8 one are UTF-8;
// a file the Windows program wrote (code page 932) reads right and stays
// code page 932 until a value does not fit it, when all of it becomes UTF-8.
TEST(Settings, OneEncodingPerFile) {
  TempDir dir;
  const auto path = dir / "Pelavoro.ini";
  const Settings settings(path);
  // Code page 932 has no euro sign, so this also shows that a new file does not begin in that code
  // page.
  settings.SavePrefixSettings("€\\#", true);
  EXPECT_EQ(ReadBytes(path), "[Subject Prefix]\r\nPrefix=€\\#\r\nEffective=1\r\n");

  WriteBytes(path, "[Subject Prefix]\r\nPrefix=【\\#】\r\n");  // written by hand, UTF-8
  EXPECT_EQ(settings.LoadPrefixSettings().prefixTemplate, "【\\#】");

  // The bytes 81 79 and 81 7A are 【 and 】 in code page 932. No UTF-8 character can begin with 81,
  // so this text cannot be taken for UTF-8.
  WriteBytes(path, "[Subject Prefix]\r\nPrefix=\x81\x79\\#\x81\x7a\r\nEffective=1\r\n");
  EXPECT_EQ(settings.LoadPrefixSettings().prefixTemplate, "【\\#】");
  // Code page 932 has ★ as 81 9A, so this save has no reason to change the encoding.
  settings.SavePrefixSettings("★\\#", true);
  EXPECT_EQ(ReadBytes(path), "[Subject Prefix]\r\nPrefix=\x81\x9a\\#\r\nEffective=1\r\n");
  // é does not fit code page 932. The prefix, which this save does not set, must be converted too,
  // or the file would hold two encodings at once.
  settings.SaveInitialDir(std::filesystem::path(u8"/home/\u00e9t\u00e9/forum.log"));
  EXPECT_EQ(
      ReadBytes(path),
      "[Subject Prefix]\r\nPrefix=★\\#\r\nEffective=1\r\n[Initial Dir]\r\nDir=/home/été/\r\n");
  EXPECT_EQ(settings.LoadInitialDir(), "/home/été/");
}

TEST(Settings, HandWrittenFileSurvivesAWrite) {
  TempDir dir;
  const std::string handWritten =
      "; settings of Pelavoro\r\n"
      "\r\n"
      "[Window]\r\n"
      "Left = 10\r\n"
      "[Subject Prefix]\r\n"
      " Prefix = \"Re:\\#\" \r\n"
      "Effective=yes\r\n"
      "[Initial Dir]\r\n"
      "Dir=/old/\r\n";
  WriteBytes(dir / "Pelavoro.ini", handWritten);
  const Settings settings(dir / "Pelavoro.ini");
  EXPECT_EQ(settings.LoadPrefixSettings().prefixTemplate, "Re:\\#");
  // "yes" is no number, so the switch reads as off, and the save below must still leave the word
  // as it is.
  EXPECT_FALSE(settings.LoadPrefixSettings().effective);

  settings.SaveInitialDir("/new folder/log.txt");
  std::string expected = handWritten;
  // The expected text is the original with the 9 characters of "Dir=/old/" replaced, so the
  // comment, the blank line, the unknown section and the odd spacing must all survive.
  expected.replace(expected.find("Dir=/old/"), 9, "Dir=/new folder/");
  EXPECT_EQ(ReadBytes(dir / "Pelavoro.ini"), expected);
}

TEST(Settings, WriteFailureNamesTheFileAndLeavesNothingBehind) {
  TempDir dir;
  // A path given directly does not have its missing folder made; a file found by
  // FindSettingsFileIn does, at its first write.
  const Settings missingFolder(dir / "no such folder" / "Pelavoro.ini");
  try {
    missingFolder.SavePrefixSettings("x", true);
    FAIL() << "no SettingsWriteError";
  } catch (const SettingsWriteError& error) {
    EXPECT_EQ(std::string(error.what()),
              (dir / "no such folder" / "Pelavoro.ini").string() + " に書き込めません");
    EXPECT_FALSE(error.Reason().empty());  // the system's "no such folder"
  }

  // A folder that cannot be written, even by root: the settings path is a
  // folder of its own, so the new file cannot take its place.
  std::filesystem::create_directory(dir / "Pelavoro.ini");
  const Settings blocked(dir / "Pelavoro.ini");
  EXPECT_THROW(blocked.SavePrefixSettings("x", true), SettingsWriteError);
  EXPECT_EQ(blocked.LoadPrefixSettings().prefixTemplate, "[\\#]");  // reading never fails
  // Only the folder made above may be listed: a temporary file left by a failed save, or a newly
  // made "no such folder", would show here.
  EXPECT_EQ(testing::FileNames(dir.path()), std::vector<std::string>{"Pelavoro.ini"});
}

TEST(Settings, OnlyAPlainFileOfAtMostOneMegabyteIsRead) {
  TempDir dir;
  const auto ini = dir / "Pelavoro.ini";
  // Joins both loads into one string, so "[\#]|" means the default template and no folder: nothing
  // was taken from the file.
  const auto reads = [&ini] {
    const Settings settings(ini);
    return settings.LoadPrefixSettings().prefixTemplate + "|" + settings.LoadInitialDir();
  };
#ifndef _WIN32                                // Windows has neither FIFOs in folders nor /dev/zero
  ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);  // would wait for a writer for ever
  EXPECT_EQ(reads(), "[\\#]|");
  std::filesystem::remove(ini);
  std::filesystem::create_symlink("/dev/zero", ini);  // endless
  EXPECT_EQ(reads(), "[\\#]|");
  std::filesystem::remove(ini);
#endif
  // The folder entry stands at the very start, so reading just the first megabyte would find
  // /logs/. The defaults show that a file over the limit is ignored as a whole.
  WriteBytes(ini, "[Initial Dir]\r\nDir=/logs/\r\n" + std::string(2 * 1024 * 1024, '\n'));
  EXPECT_EQ(reads(), "[\\#]|");
  std::filesystem::remove(ini);
  std::filesystem::create_directory(ini);
  EXPECT_EQ(reads(), "[\\#]|");
}

TEST(Settings, WritesGoWhereALinkPointsAndLeaveAReadOnlyFileAlone) {
  TempDir dir;
  const auto ini = dir / "Pelavoro.ini";
  const auto real = dir / "real.ini";
#ifdef _WIN32  // making symbolic links needs a privilege there
  // Writes what the save through the link leaves in the other branch, so that the read-only checks
  // below start from the same bytes.
  WriteBytes(real, "[Subject Prefix]\r\nPrefix=b\r\nEffective=1\r\n");
  const Settings settings(real);
#else
  WriteBytes(real, "[Subject Prefix]\r\nPrefix=a\r\n");
  std::filesystem::create_symlink(real, ini);
  const Settings settings(ini);
  // Replacing the path itself would turn the link into a plain file and leave real.ini with its
  // old prefix.
  settings.SavePrefixSettings("b", true);
  EXPECT_TRUE(std::filesystem::is_symlink(ini));
  EXPECT_EQ(ReadBytes(real), "[Subject Prefix]\r\nPrefix=b\r\nEffective=1\r\n");
#endif

  // Under POSIX a rename over a file asks for no write permission on that file, so the refusal has
  // to be the program's own, with a reason in its own words.
  std::filesystem::permissions(real, std::filesystem::perms::owner_read);
  try {
    settings.SavePrefixSettings("c", false);
    ADD_FAILURE() << "a read-only file was written";
  } catch (const SettingsWriteError& error) {
    EXPECT_EQ(error.Reason(), "読み取り専用のファイルです");
  }
  EXPECT_EQ(ReadBytes(real), "[Subject Prefix]\r\nPrefix=b\r\nEffective=1\r\n");
}

TEST(Settings, ALogNamedRelativelyIsRememberedByItsWholeFolder) {
  TempDir dir;
  const Settings settings(dir / "Pelavoro.ini");
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::create_directory(dir / "logs");
  std::filesystem::current_path(dir.path());
  settings.SaveInitialDir("forum.log");
  const std::string here = settings.LoadInitialDir();
  settings.SaveInitialDir(std::filesystem::path("logs") / "forum.log");
  const std::string below = settings.LoadInitialDir();
  // The current folder belongs to the whole process: it is put back before the checks and before
  // the temporary folder goes out of scope.
  std::filesystem::current_path(started);
  // Appending an empty name adds the final separator that the remembered folder also ends with.
  EXPECT_EQ(std::filesystem::path(here), dir.path() / "");
  EXPECT_EQ(std::filesystem::path(below), dir / "logs" / "");
}

TEST(Settings, AFolderNameWithALineBreakIsNotRemembered) {
  TempDir dir;
  const Settings settings(dir / "Pelavoro.ini");
  // Written as it is, the name would end its own line and bring in a section that switches
  // Effective on. SaveInitialDir drops such a folder quietly, while IniFile::Write below throws.
  settings.SaveInitialDir("/logs/\n[Subject Prefix]\nPrefix=x\nEffective=1\n/forum.log");
  EXPECT_FALSE(std::filesystem::exists(dir / "Pelavoro.ini"));
  EXPECT_FALSE(settings.LoadPrefixSettings().effective);
  try {
    IniFile(dir / "Pelavoro.ini").Write("s", "k", "a\r\nb=c");
    ADD_FAILURE() << "a line break was written";
  } catch (const SettingsWriteError& error) {
    EXPECT_EQ(error.Reason(), "値 k に改行があります");
  }
}

TEST(Settings, FileBesideTheProgramWinsElseTheConfigurationFolder) {
  TempDir dir;
  const auto program = dir / "bin";
  const auto config = dir / "config";
  std::filesystem::create_directory(program);
  // With a file in neither place the answer is the configuration folder, although nothing stands
  // there yet.
  EXPECT_EQ(FindSettingsFileIn(program, config).file, config / "Pelavoro" / "Pelavoro.ini");
  // The folder is made by the first write.
  Settings(FindSettingsFileIn(program, config)).SavePrefixSettings("x", true);
  EXPECT_TRUE(Settings(config / "Pelavoro" / "Pelavoro.ini").LoadPrefixSettings().effective);
  // Even an empty file beside the program wins: its presence decides, not its contents.
  WriteBytes(program / "Pelavoro.ini", "");
  EXPECT_EQ(FindSettingsFileIn(program, config).file, program / "Pelavoro.ini");
}

// Values are stored by name. A name that is not known is not reported; it loads as Shift_JIS or
// Eml, just as an absent key does.
TEST(Settings, OutputFormRoundTripsAndUnknownValuesGiveTheClassicForm) {
  TempDir dir;
  const Settings settings(dir / "Pelavoro.ini");
  EXPECT_EQ(settings.LoadOutputSettings().encoding, MailEncoding::ShiftJis);
  EXPECT_EQ(settings.LoadOutputSettings().format, MailFormat::Eml);
  settings.SaveOutputSettings({MailEncoding::Utf8, MailFormat::Maildir});
  EXPECT_EQ(ReadBytes(dir / "Pelavoro.ini"), "[Output]\r\nEncoding=UTF-8\r\nFormat=Maildir\r\n");
  EXPECT_EQ(settings.LoadOutputSettings().encoding, MailEncoding::Utf8);
  EXPECT_EQ(settings.LoadOutputSettings().format, MailFormat::Maildir);
  WriteBytes(dir / "Pelavoro.ini", "[Output]\r\nEncoding=EBCDIC\r\nFormat=mh\r\n");
  EXPECT_EQ(settings.LoadOutputSettings().encoding, MailEncoding::ShiftJis);
  EXPECT_EQ(settings.LoadOutputSettings().format, MailFormat::Eml);
  // Typed by hand: any case, and the command line's spelling.
  const struct {
    const char* encoding;
    const char* format;
    MailEncoding wantEncoding;
    MailFormat wantFormat;
  } typed[] = {
      {"utf-8", "html", MailEncoding::Utf8, MailFormat::Html},
      {"SHIFT_JIS", "maildir", MailEncoding::ShiftJis, MailFormat::Maildir},
      {"Utf-8", "MBOX", MailEncoding::Utf8, MailFormat::Mbox},
      {"utf8", "htm", MailEncoding::ShiftJis, MailFormat::Eml},
  };
  // Case is ignored but the whole name must match: "utf8" lacks its hyphen and "htm" its last
  // letter, so the fourth row gives the defaults.
  for (const auto& row : typed) {
    WriteBytes(dir / "Pelavoro.ini", std::string("[Output]\r\nEncoding=") + row.encoding +
                                         "\r\nFormat=" + row.format + "\r\n");
    EXPECT_EQ(settings.LoadOutputSettings().encoding, row.wantEncoding) << row.encoding;
    EXPECT_EQ(settings.LoadOutputSettings().format, row.wantFormat) << row.format;
  }
}

TEST(Settings, FilePathIsBesideTheProgramWhenAFileStandsThere) {
  EXPECT_EQ(FindSettingsFile().file.filename(), "Pelavoro.ini");
#ifdef _WIN32
  std::wstring program(32768, L'\0');
  // The call returns the number of characters it copied, without the terminator, and the buffer is
  // cut to that length.
  program.resize(::GetModuleFileNameW(nullptr, program.data(), 32768));
  const auto beside = std::filesystem::path(program).parent_path() / "Pelavoro.ini";
#else
  const auto beside =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Pelavoro.ini";
#endif
  WriteBytes(beside, "");
  const auto path = FindSettingsFile().file;
  // Removed before the check, so that a failure does not leave a settings file beside the test
  // program for the next run.
  std::filesystem::remove(beside);
  EXPECT_EQ(path, beside);
}

}  // namespace
#ifndef _WIN32  // a Windows name is UTF-16, always text
// A Linux name that is no UTF-8 (an old CD's Shift_JIS) is remembered by its
// bytes, in a file that stays UTF-8: the other values are not read as code
// page 932 because of it, and a hand-written file URL of a plain name reads
// as that name.
TEST(Settings, NamesInShiftJisAreRememberedByTheirBytes) {
  TempDir dir;
  const Settings settings(dir / "Pelavoro.ini");
  settings.SavePrefixSettings("【\\#】", true);
  const std::string folder = "/cd/\x83\x8D\x83\x4F/";           // ログ
  const std::string log = folder + "\x80\x89\xEF\x8B\x63.log";  // (a byte of no character) 会議.log
  settings.SaveInitialDir(log);
  // The list is given in the order of use, so its last entry is the newest and loads first.
  settings.SaveRecentLogs({"/l/a.log", log});
  EXPECT_EQ(settings.LoadInitialDir(), folder);
  EXPECT_EQ(settings.LoadInitialFolder(), std::filesystem::path("/cd/\x83\x8D\x83\x4F"));
  EXPECT_EQ(settings.LoadRecentLogs(), (std::vector<std::string>{log, "/l/a.log"}));
  settings.ForgetRecentLog(log);
  EXPECT_EQ(settings.LoadRecentLogs(), std::vector<std::string>{"/l/a.log"});
  const std::string stored = ReadBytes(dir / "Pelavoro.ini");
  // The byte 4F is a plain "O" and stays one, while 83 and 8D are percent-encoded: what is stored
  // is ASCII and cannot spoil the file's UTF-8.
  EXPECT_NE(stored.find("Dir=file:///cd/%83%8D%83O/\r\n"), std::string::npos) << stored;
  EXPECT_EQ(settings.LoadPrefixSettings().prefixTemplate, "【\\#】");

  // %25 is a percent sign, the bare blank stays, and the lowercase %e3%83%ad is the UTF-8 of ロ.
  WriteBytes(dir / "Pelavoro.ini", "[Initial Dir]\r\nDir=file:///logs/100%25 %e3%83%ad/\r\n");
  EXPECT_EQ(settings.LoadInitialDir(), "/logs/100% ロ/");
}
#endif

}  // namespace pelavoro
