// Faults of the disk and of the paths given, through real files and the real
// command-line converter: the message, the exit status, and what remains.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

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

class FaultTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string log_ = (dir_ / "forum.log").string();
};

TEST_F(FaultTest, LogMissing) {
  const auto out = dir_ / "out";
  const auto run = RunConverter(dir_, {log_, out.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, IoFailure("cannot open " + log_ + ": No such file or directory"));
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(std::filesystem::is_directory(out));  // made before the log is opened
  EXPECT_TRUE(FileNames(out).empty());
}

TEST_F(FaultTest, OutputFolderOrItsParentIsAFile) {
  WriteBytes(log_, LogOf(2, 1));
  WriteBytes(dir_ / "file", "a plain file");
  for (const auto& out : {dir_ / "file", dir_ / "file" / "out"}) {
    const auto run = RunConverter(dir_, {log_, out.string()});
    EXPECT_EQ(run.status, 3) << out;
    EXPECT_EQ(run.err,
              IoFailure("cannot create " + (out / "00001.eml").string() + ": Not a directory"));
    EXPECT_EQ(ReadBytes(dir_ / "file"), "a plain file");
  }
}

// Every file but the one open when the disk filled must be complete.
void ExpectClosedFilesComplete(const std::filesystem::path& written,
                               const std::filesystem::path& reference) {
  const Names names = FileNames(written);
  ASSERT_FALSE(names.empty());
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    EXPECT_EQ(ReadBytes(written / names[i]), ReadBytes(reference / names[i])) << names[i];
  }
  const std::string last = ReadBytes(written / names.back());
  EXPECT_TRUE(ReadBytes(reference / names.back()).starts_with(last)) << names.back();
}

TEST_F(FaultTest, DiskFullPartWay) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  const auto mountPoint = dir_ / "small";
  std::filesystem::create_directory(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=128k") != 0) {
    GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
  }
  struct Unmount {
    std::filesystem::path path;
    ~Unmount() { ::umount(path.c_str()); }
  } unmount{mountPoint};

  WriteBytes(log_, LogOf(40, 400));  // about 40 files of 8 KB: more than 128 KB
  const auto reference = dir_ / "reference";
  ASSERT_EQ(RunConverter(dir_, {log_, reference.string()}).status, 0);

  const auto out = mountPoint / "out";
  const auto run = RunConverter(dir_, {log_, out.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(run.err.starts_with(IoFailure("cannot write " + out.string()).substr(0, 70)));
  EXPECT_TRUE(run.err.ends_with(": No space left on device\n")) << run.err;
  EXPECT_LT(FileNames(out).size(), FileNames(reference).size());
  ExpectClosedFilesComplete(out, reference);
}

TEST_F(FaultTest, WriteFailsWithNoSpaceLeft) {
  // A message file that is a link to /dev/full: every write to it fails with
  // "no space left on device", as on a full disk, without root.
  WriteBytes(log_, LogOf(3, 2000));
  const auto reference = dir_ / "reference";
  ASSERT_EQ(RunConverter(dir_, {log_, reference.string()}).status, 0);
  const auto out = dir_ / "out";
  std::filesystem::create_directory(out);
  std::filesystem::create_symlink("/dev/full", out / "00002.eml");

  const auto run = RunConverter(dir_, {log_, out.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, IoFailure("cannot write " + (out / "00002.eml").string() +
                               ": No space left on device"));
  EXPECT_EQ(FileNames(out), (Names{"00001.eml", "00002.eml"}));
  EXPECT_EQ(ReadBytes(out / "00001.eml"), ReadBytes(reference / "00001.eml"));
}

}  // namespace
}  // namespace pelavoro
