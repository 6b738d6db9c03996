// What the README promises, tried as an attacker or an unlucky user would:
// nothing written outside the output folder, only whole messages left after
// a stop or a failure, one run at a time per folder, and no failure told as
// success. Through the real command-line converter, in every output form.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "conversion/ArchivePlan.h"
#include "tests/support/ConverterRun.h"
#include "tests/support/FifoWriter.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {
namespace {

using testing::FileNames;
using testing::ReadBytes;
using testing::RunConverter;
using testing::TempDir;
using testing::WriteBytes;
using Names = std::vector<std::string>;

std::string Message(int number, const std::string& text = "text\r\n") {
  char header[64];
  std::snprintf(header, sizeof header, "%05d/00000 ID%08dName             Subject", number, number);
  return std::string(header) + "\r\n(  8)  97/03/14 12:34\r\n\r\n" + text;
}

// Lines before the first message, skipped: enough for the converter to
// tell the log's form, which it does from the first 64 KB.
std::string Preamble() {
  std::string lines;
  for (int i = 0; i < 9000; ++i) lines += "preamble\r\n";
  return lines;
}

// Waits up to ten seconds for `done`.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// The converter's outcome, or nullopt when it has not ended within ten
// seconds (it is killed then, so that a hang fails the test).
std::optional<testing::ConverterRun> WaitWithin(const testing::StartedConverter& started) {
  if (!WaitFor([&] {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(started.pid), &info,
                        WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == started.pid;
      })) {
    ::kill(started.pid, SIGKILL);
    testing::WaitForConverter(started);
    return std::nullopt;
  }
  return testing::WaitForConverter(started);
}

// A log that the test writes into while the converter reads it.
using FifoLog = testing::FifoWriter;

// Writes `bytes` into the log the converter `started` reads; when it cannot
// (the converter never opened the log, or ended), fails with the
// converter's own words rather than waiting.
bool Fed(FifoLog& fifo, const testing::StartedConverter& started, std::string_view bytes) {
  if (fifo.Write(bytes)) return true;
  fifo.Close();
  const auto run = WaitWithin(started);
  ADD_FAILURE() << "the converter did not read the log: "
                << (run ? "exit " + std::to_string(run->status) + "\n" + run->err
                        : std::string("it neither read nor ended"));
  return false;
}

// How many messages the mbox holds, counted as a reader splits it.
std::size_t MboxMessages(const std::string& mbox) {
  std::size_t count = mbox.starts_with("From ") ? 1 : 0;
  for (std::size_t at = mbox.find("\nFrom "); at != std::string::npos;
       at = mbox.find("\nFrom ", at + 1)) {
    ++count;
  }
  return count;
}

// What a form holds after a run: message files, mbox messages or Maildir messages.
std::size_t MessagesIn(const std::filesystem::path& out, const std::string& form) {
  if (form == "mbox") {
    return std::filesystem::exists(out / "forum.mbox") ? MboxMessages(ReadBytes(out / "forum.mbox"))
                                                       : 0;
  }
  if (form == "maildir") return FileNames(out / "cur").size();
  return FileNames(out).size();
}

class PromiseTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::filesystem::path log_ = dir_ / "forum.log";
  std::filesystem::path out_ = dir_ / "out";
  std::filesystem::path outside_ = dir_ / "outside";
};

TEST_F(PromiseTest, MaildirFoldersAreNeverFollowedAsLinks) {
  WriteBytes(log_, Message(1) + Message(2));
  for (const char* folder : {"tmp", "cur", "new"}) {
    std::filesystem::remove_all(out_);
    std::filesystem::remove_all(outside_);
    std::filesystem::create_directories(out_);
    std::filesystem::create_directories(outside_);
    std::filesystem::create_directory_symlink(outside_, out_ / folder);
    const auto run = RunConverter(dir_, {"--format", "maildir", log_.string(), out_.string()});
    EXPECT_EQ(run.status, 3) << folder;
    EXPECT_NE(
        run.err.find("cannot open the folder " + (out_ / folder).string() + ": Not a directory"),
        std::string::npos)
        << run.err;
    EXPECT_TRUE(FileNames(outside_).empty()) << folder;
  }
}

TEST_F(PromiseTest, OneRunAtATimePerOutputFolder) {
  for (const std::string form : {"eml", "mbox", "maildir"}) {
    std::filesystem::remove_all(out_);
    std::filesystem::remove(log_);
    FifoLog fifo(log_);
    const auto first =
        testing::StartConverter(dir_, {"--format", form, log_.string(), out_.string()});
    ASSERT_TRUE(Fed(fifo, first, Message(1)));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(out_ / ".pelavoro.lock"); })) << form;

    const auto other = dir_ / "other.log";
    WriteBytes(other, Message(2) + Message(3));
    TempDir scratch;
    const auto second = RunConverter(scratch, {"--format", form, other.string(), out_.string()});
    EXPECT_EQ(second.status, 3) << form;
    EXPECT_EQ(second.err,
              "I/O エラー.\nプログラムを終了します.\npelavoro-convert: another "
              "conversion is writing into " +
                  out_.string() + "\n")
        << form;

    ASSERT_TRUE(Fed(fifo, first, Message(4)));
    fifo.Close();
    const auto run = WaitWithin(first);
    ASSERT_TRUE(run) << form;
    EXPECT_EQ(run->status, 0) << form << run->err;
    EXPECT_EQ(MessagesIn(out_, form), 2u) << form;
    EXPECT_FALSE(std::filesystem::exists(out_ / ".pelavoro.lock")) << form;
  }
}

TEST_F(PromiseTest, OnlyTheRunsOwnMboxIsRenamedIntoPlace) {
  FifoLog fifo(log_);
  const auto started =
      testing::StartConverter(dir_, {"--format", "mbox", log_.string(), out_.string()});
  ASSERT_TRUE(Fed(fifo, started, Preamble() + Message(1) + Message(2)));
  const auto partial = out_ / ".forum.mbox.partial";
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(partial); }));
  WriteBytes(outside_, "not for the mbox");
  std::filesystem::remove(partial);
  std::filesystem::create_symlink(outside_, partial);
  fifo.Close();
  const auto run = WaitWithin(started);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, 3);
  EXPECT_NE(run->err.find("another file took the place of " + partial.string()), std::string::npos)
      << run->err;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out_ / "forum.mbox")));
  EXPECT_EQ(ReadBytes(outside_), "not for the mbox");
}

// A stop request in the middle of the second message: the first stays whole,
// in every form, and the count said is what is there.
TEST_F(PromiseTest, EveryStopSignalKeepsTheWholeMessagesOnly) {
  const std::pair<int, int> signals[] = {
      {SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGALRM, 142}};
  for (const std::string form : {"eml", "mbox", "maildir"}) {
    for (const auto& [signal, status] : signals) {
      SCOPED_TRACE(form + " signal " + std::to_string(signal));
      std::filesystem::remove_all(out_);
      std::filesystem::remove(log_);
      FifoLog fifo(log_);
      const auto started =
          testing::StartConverter(dir_, {"--format", form, log_.string(), out_.string()});
      ASSERT_TRUE(Fed(fifo, started, Preamble() + Message(1) + Message(2, "half a message")));
      ASSERT_TRUE(WaitFor([&] {
        return std::filesystem::exists(out_ / "00002.eml") ||
               std::filesystem::exists(out_ / ".forum.mbox.partial") ||
               (std::filesystem::exists(out_ / "cur") && !FileNames(out_ / "cur").empty());
      }));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::kill(started.pid, signal);
      const auto run = WaitWithin(started);
      ASSERT_TRUE(run);
      EXPECT_EQ(run->status, status) << run->err;
      EXPECT_EQ(run->err, "変換を中止しました.\n1個のメッセージは書き出し済みです.\n");
      EXPECT_EQ(MessagesIn(out_, form), 1u);
      if (form == "mbox") {
        EXPECT_EQ(FileNames(out_), Names{"forum.mbox"});
        EXPECT_TRUE(ReadBytes(out_ / "forum.mbox").ends_with("\ntext\n\n"));
      }
      if (form == "maildir") {
        EXPECT_TRUE(FileNames(out_ / "tmp").empty());
      }
    }
  }
}

// Every file under `folder`, hidden ones too, with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    files[std::filesystem::relative(entry.path(), folder).generic_string()] =
        entry.is_directory() ? "/" : ReadBytes(entry.path());
  }
  return files;
}

// Pages: a stop signal during a re-run leaves the earlier site byte for
// byte, and says so; the same stop in a first run keeps the pages of the
// whole messages.
TEST_F(PromiseTest, AStopSignalDuringARerunOfPagesLeavesTheEarlierSite) {
  WriteBytes(dir_ / "earlier.log", Message(1) + Message(2) + Message(3));
  ASSERT_EQ(RunConverter(dir_, {"--format", "html", (dir_ / "earlier.log").string(), out_.string()})
                .status,
            0);
  const auto before = Snapshot(out_);
  for (const bool rerun : {true, false}) {
    SCOPED_TRACE(rerun ? "re-run" : "first run");
    if (!rerun) std::filesystem::remove_all(out_);
    std::filesystem::remove(log_);
    FifoLog fifo(log_);
    const auto started =
        testing::StartConverter(dir_, {"--format", "html", log_.string(), out_.string()});
    ASSERT_TRUE(
        Fed(fifo, started, Preamble() + Message(1, "new\r\n") + Message(2, "half a message")));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(out_ / ".pelavoro-html.tmp"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(started.pid, SIGINT);
    const auto run = WaitWithin(started);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, 130) << run->err;
    if (rerun) {
      EXPECT_EQ(run->err, "変換を中止しました.\n以前のページはそのままです.\n");
      EXPECT_EQ(Snapshot(out_), before);
    } else {
      EXPECT_EQ(run->err, "変換を中止しました.\n1個のメッセージは書き出し済みです.\n");
      EXPECT_TRUE(std::filesystem::exists(out_ / "00001.html"));
      EXPECT_FALSE(std::filesystem::exists(out_ / ".pelavoro-html.tmp"));
    }
  }
}

TEST_F(PromiseTest, AFileOverTheSizeLimitIsAnIoFailure) {
  WriteBytes(log_, Message(1) + Message(2, std::string(200 * 1024, 'x') + "\r\n"));
  for (const std::string form : {"eml", "mbox"}) {
    std::filesystem::remove_all(out_);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto started =
        testing::StartConverter(dir_, {"--format", form, log_.string(), out_.string()});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    const auto run = testing::WaitForConverter(started);
    EXPECT_EQ(run.status, 3) << form;
    const std::filesystem::path whole = form == "eml" ? out_ : out_ / "forum.mbox";
    EXPECT_TRUE(run.err.ends_with(": File too large (the 1 message written whole before it is in " +
                                  whole.string() + ")\n"))
        << run.err;
    EXPECT_EQ(MessagesIn(out_, form), 1u) << form;
    if (form == "eml") {
      EXPECT_EQ(FileNames(out_), Names{"00001.eml"});
    }
  }
}

TEST_F(PromiseTest, AStopEndsTheWaitForAFifoNoOneWritesTo) {
  FifoLog fifo(log_);
  const auto started = testing::StartConverter(dir_, {log_.string(), out_.string()});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::kill(started.pid, SIGTERM);
  const auto run = WaitWithin(started);
  ASSERT_TRUE(run) << "the converter did not stop";
  EXPECT_EQ(run->status, 143) << run->err;
}

TEST_F(PromiseTest, LogIdsThatCannotMakeAFileName) {
  WriteBytes(log_, Message(1));
  const auto run = RunConverter(dir_, {"--format", "maildir", "--log-id", std::string(201, 'a'),
                                       log_.string(), out_.string()});
  EXPECT_EQ(run.status, 64);
  EXPECT_TRUE(run.err.starts_with("pelavoro-convert: --log-id is too long: at most 200 bytes"))
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(out_));
  // As long as allowed, and a log whose own name is far longer.
  EXPECT_EQ(RunConverter(dir_, {"--format", "maildir", "--log-id", std::string(200, 'a'),
                                log_.string(), out_.string()})
                .status,
            0);
  const auto longName = dir_ / (std::string(120, 'l') + "\xE3\x81\x82.log");
  WriteBytes(longName, Message(1));
  const auto second = RunConverter(dir_, {"--format", "maildir", longName.string(), out_.string()});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(FileNames(out_ / "cur").size(), 2u);
}

// Once the converter says the files are written, they are on the disk: the
// file system is flushed at the end, and an mbox before it is renamed. A
// Maildir message is given its name in cur/ once whole (a file made without
// a name in tmp/).
TEST_F(PromiseTest, WrittenFilesAreOnTheDiskBeforeSuccessIsSaid) {
  WriteBytes(log_, Message(1) + Message(2));
  const auto calls = dir_ / "calls";
  ::setenv("PELAVORO_SYNC_LOG", calls.c_str(), 1);
  ::setenv("LD_PRELOAD", PELAVORO_SYNC_SPY, 1);
  // The sanitizers' runtime would insist on coming first.
  ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
  const std::pair<std::string, std::string> expected[] = {
      {"eml", "syncfs\n"},
      {"mbox", "fsync\nrename\nsyncfs\n"},
      {"maildir", "link\nlink\nsyncfs\n"},
  };
  for (const auto& [form, sequence] : expected) {
    std::filesystem::remove_all(out_);
    std::filesystem::remove(calls);
    const auto run = RunConverter(dir_, {"--format", form, log_.string(), out_.string()});
    EXPECT_EQ(run.status, 0) << form << run.err;
    EXPECT_EQ(ReadBytes(calls), sequence) << form;
  }
  ::unsetenv("LD_PRELOAD");
  ::unsetenv("ASAN_OPTIONS");
  ::unsetenv("PELAVORO_SYNC_LOG");
}

TEST_F(PromiseTest, OutputThatCannotBeWrittenIsAnIoFailure) {
  // Usage to a full device.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  char name[] = PELAVORO_CONVERT;
  char help[] = "--help";
  char* helpArguments[] = {name, help, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, PELAVORO_CONVERT, &actions, nullptr, helpArguments, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 3) << raw;

  // The outcome to a pipe no one reads any more.
  WriteBytes(log_, Message(1));
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::close(pipeEnds[0]);
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  std::string logArgument = log_.string(), outArgument = out_.string();
  char* runArguments[] = {name, logArgument.data(), outArgument.data(), nullptr};
  ASSERT_EQ(posix_spawn(&pid, PELAVORO_CONVERT, &actions, nullptr, runArguments, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  ::waitpid(pid, &raw, 0);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 3) << raw;
  EXPECT_EQ(FileNames(out_), Names{"00001.eml"});
}

// What a folder walk sees of each kind of name on the disk, in one look
// each: a link is followed only where asked, and never into a folder from a
// folder; a plain file's size comes with it, through a link too.
TEST(SystemFileTree, EachKindOfNameAndItsSize) {
  const TempDir dir;
  WriteBytes(dir / "log", "12345");
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink(dir / "log", dir / "to-log");
  std::filesystem::create_symlink(dir / "folder", dir / "to-folder");
  std::filesystem::create_symlink(dir / "nothing", dir / "to-nothing");
  std::filesystem::create_symlink("loop", dir / "loop");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string name;
    EntryType followed, itself;
    std::uint64_t size;
  };
  const Case cases[] = {
      {"log", EntryType::File, EntryType::File, 5},
      {"folder", EntryType::Folder, EntryType::Folder, 0},
      {"to-log", EntryType::File, EntryType::Link, 5},
      {"to-folder", EntryType::Folder, EntryType::Link, 0},
      {"to-nothing", EntryType::Link, EntryType::Link, 0},
      {"loop", EntryType::Other, EntryType::Link, 0},
      {"fifo", EntryType::Other, EntryType::Other, 0},
      {"missing", EntryType::Missing, EntryType::Missing, 0},
      {"log/inside", EntryType::Missing, EntryType::Missing, 0},
  };
  const SystemFileTree tree;
  for (const Case& c : cases) {
    std::uint64_t size = 0;
    EXPECT_EQ(tree.TypeOf(dir / c.name, true, size), c.followed) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
    size = 0;
    EXPECT_EQ(tree.TypeOf(dir / c.name, false, size), c.itself) << c.name;
  }
  std::vector<FileTree::Entry> entries;
  int error = 0;
  ASSERT_TRUE(tree.List(dir.path(), entries, error));
  std::map<std::string, std::pair<EntryType, std::uint64_t>> listed;
  for (const FileTree::Entry& entry : entries) {
    listed[entry.path.filename().string()] = {entry.type, entry.size};
  }
  const std::map<std::string, std::pair<EntryType, std::uint64_t>> expected{
      {"log", {EntryType::File, 5}},        {"folder", {EntryType::Folder, 0}},
      {"to-log", {EntryType::File, 5}},     {"to-folder", {EntryType::Link, 0}},
      {"to-nothing", {EntryType::Link, 0}}, {"loop", {EntryType::Other, 0}},
      {"fifo", {EntryType::Other, 0}}};
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace pelavoro
