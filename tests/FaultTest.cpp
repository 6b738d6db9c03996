// Faults of the disk and of the paths given, through real files and the real
// command-line converter: the message, the exit status, and what remains.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <functional>

#include "file/FileHandle.h"
#include "tests/support/ConverterRun.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {
namespace {

using testing::CrLfLines;
using testing::FileNames;
using testing::ReadBytes;
using testing::RunConverter;
using testing::TempDir;
using testing::WriteBytes;
using Names = std::vector<std::string>;

// The I/O error message, then the reason on a line of its own.
std::string IoFailure(const std::string& reason) {
  return "I/O エラー.\nプログラムを終了します.\npelavoro-convert: " + reason + "\n";
}

// A log of `count` messages numbered from 1, each with `bodyLines` lines.
std::string LogOf(int count, int bodyLines) {
  std::vector<std::string> lines;
  for (int number = 1; number <= count; ++number) {
    char header[64];
    std::snprintf(header, sizeof header, "%05d/00000 ID%08dName             Subject", number,
                  number);
    lines.emplace_back(header);
    lines.emplace_back("(  8)  97/03/14 12:34");
    for (int i = 0; i < bodyLines; ++i) lines.push_back("line " + std::to_string(i) + " of text");
  }
  return CrLfLines(lines);
}

// Makes `name` a symbolic link to `target`; false where the system does not
// let the test make one (Windows without the privilege or developer mode).
bool MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& name) {
#ifdef _WIN32
  constexpr DWORD kWithoutPrivilege = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  return ::CreateSymbolicLinkW(name.c_str(), target.c_str(), kWithoutPrivilege) != 0;
#else
  std::filesystem::create_symlink(target, name);
  return true;
#endif
}

class FaultTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string log_ = (dir_ / "forum.log").string();
};

TEST_F(FaultTest, LogMissing) {
  const auto out = dir_ / "out";
  const auto run = RunConverter(dir_, {log_, out.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, IoFailure("cannot open " + log_ + ": " + ErrorText(testing::kNoSuchFile)));
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(std::filesystem::is_directory(out));  // made before the log is opened
  EXPECT_TRUE(FileNames(out).empty());
}

TEST_F(FaultTest, OutputFolderOrItsParentIsAFile) {
  WriteBytes(log_, LogOf(2, 1));
  WriteBytes(dir_ / "file", "a plain file");
  // The folder is a file: its first message cannot be made; a file on the
  // way: the folder cannot be made.
  // Once the run has begun writing, it says that nothing stayed.
  const std::tuple<std::filesystem::path, std::filesystem::path, int, std::string> cases[] = {
      {dir_ / "file", dir_ / "file" / "00001.eml", testing::kNotAFolder,
       " (no message had been written whole)"},
      {dir_ / "file" / "out", dir_ / "file" / "out", testing::kFileOnThePath, ""}};
  for (const auto& [out, named, error, stayed] : cases) {
    const auto run = RunConverter(dir_, {log_, out.string()});
    EXPECT_EQ(run.status, 3) << out;
    EXPECT_EQ(run.err,
              IoFailure("cannot create " + named.string() + ": " + ErrorText(error) + stayed));
    EXPECT_EQ(ReadBytes(dir_ / "file"), "a plain file");
  }
}

#ifndef _WIN32  // mounts a small tmpfs
// Every file left must be complete: the one being written when the disk
// filled is removed.
void ExpectOnlyWholeFiles(const std::filesystem::path& written,
                          const std::filesystem::path& reference) {
  for (const auto& name : FileNames(written)) {
    EXPECT_EQ(ReadBytes(written / name), ReadBytes(reference / name)) << name;
  }
}

// A desktop nobody may write in: the reason given is the folder's, not a
// message file's "no such file".
TEST_F(FaultTest, AFolderThatCannotBeMadeIsNamedWithItsReason) {
  WriteBytes(log_, LogOf(2, 1));
  const auto desktop = dir_ / "Desktop";
  std::filesystem::create_directory(desktop);
  const bool root = ::geteuid() == 0;
  if (root) {  // root may write anywhere but in a read-only file system
    if (::mount("tmpfs", desktop.c_str(), "tmpfs", MS_RDONLY, "size=16k") != 0) {
      GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
    }
  } else {
    std::filesystem::permissions(
        desktop, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  struct Restore {
    std::filesystem::path path;
    bool mounted;
    ~Restore() {
      if (mounted) ::umount(path.c_str());
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
  } restore{desktop, root};
  const auto run = RunConverter(dir_, {log_, (desktop / "~EML").string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, IoFailure("cannot create " + (desktop / "~EML").string() + ": " +
                               ErrorText(root ? EROFS : EACCES)));
}

TEST_F(FaultTest, DiskFullPartWayLeavesOnlyWholeFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  const auto mountPoint = dir_ / "small";
  std::filesystem::create_directory(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=192k") != 0) {
    GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
  }
  struct Unmount {
    std::filesystem::path path;
    ~Unmount() { ::umount(path.c_str()); }
  } unmount{mountPoint};

  // About 40 files of 8 KB: more than 192 KB; a site of two messages, its
  // style, script and face (50 KB), fits.
  WriteBytes(log_, LogOf(40, 400));
  const auto reference = dir_ / "reference";
  ASSERT_EQ(RunConverter(dir_, {log_, reference.string()}).status, 0);

  const auto out = mountPoint / "out";
  auto run = RunConverter(dir_, {log_, out.string()});
  EXPECT_EQ(run.status, 3);
  // The file it failed on is one of the messages; which one depends on the file system.
  EXPECT_TRUE(run.err.starts_with(
      "I/O エラー.\nプログラムを終了します.\npelavoro-convert: cannot write " + out.string() + "/"))
      << run.err;
  // It says how many whole messages stayed, and where: the number of the
  // files there.
  const auto stayed = [](const std::string& err, const std::filesystem::path& where) {
    const std::string end = " messages written whole before it are in " + where.string() + ")\n";
    const std::string start = ": No space left on device (the ";
    const std::size_t countStart = err.rfind(start);
    if (!err.ends_with(end) || countStart == std::string::npos) return std::string("none");
    return err.substr(countStart + start.size(),
                      err.size() - end.size() - countStart - start.size());
  };
  EXPECT_EQ(stayed(run.err, out), std::to_string(FileNames(out).size())) << run.err;
  EXPECT_LT(FileNames(out).size(), FileNames(reference).size());
  ExpectOnlyWholeFiles(out, reference);

  // An mbox is written beside its name and put in place cut back to its
  // last whole message, as message files are kept.
  std::filesystem::remove_all(out);
  run = RunConverter(dir_, {"--format", "mbox", log_, out.string()});
  EXPECT_EQ(run.status, 3);
  ASSERT_EQ(FileNames(out), Names{"forum.mbox"});
  ASSERT_EQ(RunConverter(dir_, {"--format", "mbox", log_, reference.string()}).status, 0);
  const std::string whole = ReadBytes(reference / "forum.mbox");
  const std::string cut = ReadBytes(out / "forum.mbox");
  EXPECT_GT(cut.size(), 0u);
  EXPECT_LT(cut.size(), whole.size());
  EXPECT_EQ(whole.substr(0, cut.size()), cut);
  EXPECT_EQ(whole.substr(cut.size(), 5), "From ");
  std::size_t messages = 0;
  for (std::size_t at = 0; (at = cut.find("From ", at)) != std::string::npos; at += 5) {
    messages += at == 0 || cut[at - 1] == '\n';
  }
  EXPECT_EQ(stayed(run.err, out / "forum.mbox"), std::to_string(messages)) << run.err;

  // Pages: a run that fails takes away the files it made, the user's stay;
  // whether it fails while reading the log or while putting the pages
  // together (then it says how many it removed).
  bool failedInPages = false;
  for (const int messages : {3, 4, 6, 40}) {
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    WriteBytes(out / "notes.txt", "mine");
    WriteBytes(log_, LogOf(messages, 400));
    run = RunConverter(dir_, {"--format", "html", log_, out.string()});
    if (run.status == 0) continue;
    EXPECT_EQ(run.status, 3) << messages;
    EXPECT_EQ(FileNames(out), Names{"notes.txt"}) << messages << run.err;
    EXPECT_EQ(ReadBytes(out / "notes.txt"), "mine");
    if (run.err.find(" files this run had made there were removed)\n") != std::string::npos) {
      failedInPages = true;
    }
  }
  EXPECT_TRUE(failedInPages);

  // A re-run that fails leaves the earlier site as it was, and says so;
  // whether it fails while reading the log or while writing the pages.
  const auto snapshot = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      files[entry.path().filename().string()] = ReadBytes(entry.path());
    }
    return files;
  };
  bool rerunFailedInPages = false;
  for (const int messages : {4, 6, 8, 10, 40}) {
    std::filesystem::remove_all(out);
    WriteBytes(log_, LogOf(2, 400));
    ASSERT_EQ(RunConverter(dir_, {"--format", "html", log_, out.string()}).status, 0);
    const auto before = snapshot();
    WriteBytes(log_, LogOf(messages, 400));
    run = RunConverter(dir_, {"--format", "html", log_, out.string()});
    if (run.status == 0) continue;
    EXPECT_EQ(run.status, 3) << messages;
    EXPECT_TRUE(
        run.err.ends_with(": No space left on device (the earlier pages are left as they were)\n"))
        << run.err;
    EXPECT_TRUE(snapshot() == before) << messages;
    if (run.err.find(".html.tmp:") != std::string::npos ||
        run.err.find(".js.tmp:") != std::string::npos) {
      rerunFailedInPages = true;
    }
  }
  EXPECT_TRUE(rerunFailedInPages);
}

#endif

TEST_F(FaultTest, HostileNamesInTheOutputFolder) {
  WriteBytes(log_, LogOf(3, 20));
  const auto reference = dir_ / "reference";
  ASSERT_EQ(RunConverter(dir_, {log_, reference.string()}).status, 0);
  const std::string logBytes = ReadBytes(log_);
  const auto outside = dir_ / "outside.txt";
  struct Case {
    const char* what;
    // False when the system cannot make it here.
    std::function<bool(const std::filesystem::path& name)> make;
    int status;
  };
  const auto hardLink = [](const std::filesystem::path& target) {
    return [target](auto& name) {
      std::filesystem::create_hard_link(target, name);
      return true;
    };
  };
  const Case cases[] = {
      {"symlink out", [&](auto& name) { return MakeSymlink(outside, name); }, 0},
      {"dangling symlink", [&](auto& name) { return MakeSymlink(dir_ / "created-outside", name); },
       0},
      {"hard link", hardLink(outside), 0},
#ifndef _WIN32  // no FIFOs in folders there
      {"FIFO", [](auto& name) { return ::mkfifo(name.c_str(), 0600) == 0; }, 0},
#endif
      {"the log itself", hardLink(log_), 0},
      {"a link to the log", [&](auto& name) { return MakeSymlink(log_, name); }, 0},
      {"a folder", [](auto& name) { return std::filesystem::create_directory(name); }, 3},
  };
  for (const auto& c : cases) {
    const auto out = dir_ / "out";
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    WriteBytes(outside, "outside the folder");
    if (!c.make(out / "00002.eml")) {
      std::printf("cannot make a %s here: case left out\n", c.what);
      continue;
    }
    const auto run = RunConverter(dir_, {log_, out.string()});
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_EQ(ReadBytes(outside), "outside the folder") << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "created-outside")) << c.what;
    EXPECT_EQ(ReadBytes(log_), logBytes) << c.what;
    if (c.status != 0) continue;
    EXPECT_EQ(FileNames(out), FileNames(reference)) << c.what;
    for (const auto& name : FileNames(out)) {
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(out / name)))
          << c.what << " " << name;
      EXPECT_EQ(std::filesystem::hard_link_count(out / name), 1u) << c.what;
      EXPECT_EQ(ReadBytes(out / name), ReadBytes(reference / name)) << c.what << " " << name;
    }
  }
}

}  // namespace
}  // namespace pelavoro
