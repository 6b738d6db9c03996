#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "conversion/ConvertArchive.h"
#include "mail/MailStores.h"
#include "report/ArchiveReport.h"
#include "tests/support/ConverterRun.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {
namespace {

using testing::CrLfLines;
using testing::FileNames;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Names = std::vector<std::string>;

std::string Header(const std::string& number, const std::string& member,
                   const std::string& subject) {
  std::string name = "Author " + member;
  name.resize(17, ' ');
  return number + "/00001 " + member + name + subject;
}
const std::string kDate = "(  8)  97/03/14 12:34";
// A Maildir file's name: the message's, then its flags (seen).
std::string Seen(const std::string& name) { return name + kMaildirInfoSeparator + "2,S"; }

// An archive as people keep one: a forum saved each year under one name
// (the two overlap by one message, and reuse one number for another
// message), something else beside the logs, a log with a bad date.
class ConvertArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "logs" / "2019");
    std::filesystem::create_directories(dir_ / "logs" / "2020");
    WriteBytes(dir_ / "logs" / "2019" / "forum.log",
               CrLfLines({Header("00001", "ID00000001", "first"), kDate, "a",
                          Header("00002", "ID00000002", "second"), kDate, "b"}));
    // The message both years have, whole.
    WriteBytes(dir_ / "logs" / "2020" / "forum.log",
               CrLfLines({Header("00002", "ID00000002", "second"), kDate, "b",
                          Header("00003", "ID00000003", "third"), kDate + "  00002", "c",
                          Header("00001", "ID00000009", "another first"), kDate, "z"}));
    WriteBytes(dir_ / "logs" / "2020" / "readme.txt", "what these are\r\n");
    WriteBytes(dir_ / "logs" / "2020" / "bad.log",
               CrLfLines({Header("00001", "ID00000001", "fine"), kDate, "x",
                          Header("00002", "ID00000002", "bad"), "(  8)  97/02/30 12:34", "y"}));
    WriteBytes(dir_ / "other.log", CrLfLines({Header("00001", "ID00000001", "other"), kDate}));
  }

  TempDir dir_;
};

// A run that writes no message leaves the output folder, made or there, and
// no place of a log in it.
TEST_F(ConvertArchiveTest, ARunThatWritesNothingLeavesTheOutputFolderAndNoPlace) {
  std::filesystem::create_directories(dir_ / "notes");
  WriteBytes(dir_ / "notes" / "a.txt", "no log\r\n");
  WriteBytes(dir_ / "notes" / "b.txt", "none either\r\n");
  for (const MailFormat format : {MailFormat::Eml, MailFormat::Mbox, MailFormat::Html}) {
    for (const bool there : {false, true}) {
      const std::filesystem::path out = dir_ / (there ? "there" : "made");
      if (there) std::filesystem::create_directories(out);
      ArchiveRequest request{.inputs = {dir_ / "notes", dir_ / "missing.log"},
                             .output = {out, "", MailEncoding::Utf8, format}};
      const ArchiveSummary summary = ConvertArchive(request);
      EXPECT_EQ(summary.messages, 0u);
      EXPECT_TRUE(std::filesystem::is_directory(out)) << static_cast<int>(format);
      EXPECT_TRUE(std::filesystem::is_empty(out)) << static_cast<int>(format);
      std::filesystem::remove(out);
    }
  }
}

TEST_F(ConvertArchiveTest, EveryLogInAPlaceOfItsOwnAndEveryFailureSaid) {
  struct Case {
    std::vector<std::string> options;
    // Each place and its files, in name order.
    std::vector<std::pair<std::string, Names>> places;
  };
  const Case cases[] = {
      {{},
       {{"bad", {"00001.eml"}},
        {"forum", {"00001.eml", "00002.eml"}},
        {"forum-2", {"00001-2.eml", "00002.eml", "00003.eml"}},
        {"other", {"00001.eml"}}}},
      {{"--format", "mbox"}, {{".", {"bad.mbox", "forum-2.mbox", "forum.mbox", "other.mbox"}}}},
      // One Maildir: the message both years have is one file.
      {{"--format=maildir", "--encoding=utf-8"},
       {{"cur",
         {Seen("858310440.bad.00001.pelavoro"), Seen("858310440.forum.00001-2.pelavoro"),
          Seen("858310440.forum.00001.pelavoro"), Seen("858310440.forum.00002.pelavoro"),
          Seen("858310440.forum.00003.pelavoro"), Seen("858310440.other.00001.pelavoro")}},
        {"new", {}},
        {"tmp", {}}}},
  };
  for (const Case& c : cases) {
    const std::filesystem::path out = dir_ / "out";
    std::filesystem::remove_all(out);
    std::vector<std::string> args = c.options;
    for (const char* input : {"logs", "missing.log", "other.log", "out"}) {
      args.push_back((dir_ / input).string());
    }
    const testing::ConverterRun run = testing::RunConverter(dir_, args);
    SCOPED_TRACE(c.options.empty() ? "eml" : c.options.front());
    // Every log tried; the first failure's status (the bad date's).
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::string bad = (dir_ / "logs" / "2020" / "bad.log").string();
    const std::string missing = (dir_ / "missing.log").string();
    EXPECT_NE(run.err.find("pelavoro-convert: " + bad +
                           ": message 00002 at line 5 of the log has no real date\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("pelavoro-convert: cannot open " + missing + ": "), std::string::npos);
    EXPECT_NE(run.err.find("5個のログのうち 3個を変換し, "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("2個は変換できませんでした"), std::string::npos);
    EXPECT_NE(run.err.find("ログではない 1個のファイルは飛ばしました."), std::string::npos);
    EXPECT_NE(run.err.find(
                  "skipped, not a log: " + (dir_ / "logs" / "2020" / "readme.txt").string() + "\n"),
              std::string::npos);
    EXPECT_NE(run.err.find("1個のメッセージは, 同じログ ID の別のログにその番号があったため, "
                           "別の ID にしました."),
              std::string::npos);
    Names places;
    for (const auto& [place, files] : c.places) {
      if (place != ".") places.push_back(place);
      EXPECT_EQ(FileNames(out / place), files) << place;
    }
    if (!places.empty()) {
      EXPECT_EQ(FileNames(out), places);
    }
  }
}

TEST_F(ConvertArchiveTest, IdsAcrossLogsAndTheSummarysCounts) {
  ArchiveRequest request{.inputs = {dir_ / "logs" / "2019", dir_ / "logs" / "2020"}};
  request.output.folder = dir_ / "out";
  request.output.format = MailFormat::Maildir;
  request.output.encoding = MailEncoding::Utf8;
  const ArchiveSummary summary = ConvertArchive(request);
  EXPECT_EQ(summary.logs, 3u);
  EXPECT_EQ(summary.converted, 2u);
  EXPECT_EQ(summary.ownIds, 1u);    // the 2020 log's other 00001
  EXPECT_EQ(summary.repeated, 1u);  // 00002, in both
  const std::string reused =
      ReadBytes(dir_ / "out" / "cur" / Seen("858310440.forum.00001-2.pelavoro"));
  EXPECT_NE(reused.find("Message-Id: <00001-2.forum@"), std::string::npos) << reused;
  const std::string reply =
      ReadBytes(dir_ / "out" / "cur" / Seen("858310440.forum.00003.pelavoro"));
  EXPECT_NE(reply.find("In-Reply-To: <00002.forum@"), std::string::npos) << reply;
  // The message both logs have is written once.
  const std::string both = ReadBytes(dir_ / "out" / "cur" / Seen("858310440.forum.00002.pelavoro"));
  EXPECT_TRUE(both.ends_with("\nb\n")) << both;

  const RunReport report = ArchiveReportOf(summary, Language::Japanese);
  EXPECT_EQ(report.message,
            "3個のログのうち 2個を変換し, 5個のメッセージを Maildir " + (dir_ / "out").string() +
                " に書き出しました.\r\n"
                "1個は変換できませんでした (詳細を参照).\r\n"
                "ログではない 1個のファイルは飛ばしました.\r\n"
                "1個のメッセージは, 同じログ ID の別のログにその番号があったため, 別の ID "
                "にしました.\r\n"
                "1個のメッセージは別のログにもあったため, 1 度だけ書き出しました.");
  EXPECT_EQ(report.exitStatus, 2);
  EXPECT_TRUE(report.openFolder);
}

TEST_F(ConvertArchiveTest, CancelKeepsTheWholeLogsAndTheOutputInsideIsNoInput) {
  // The output folder inside the folder converted is not read back as logs.
  const std::filesystem::path out = dir_ / "logs" / "out";
  ArchiveRequest request{.inputs = {dir_ / "logs"}};
  request.output.folder = out;
  for (int run = 0; run < 2; ++run) {
    const ArchiveSummary summary = ConvertArchive(request);
    EXPECT_EQ(summary.converted, 2u);
    EXPECT_EQ(summary.skipped.size(), 1u);
  }
  std::filesystem::remove_all(out);
  request.progress = [](const ArchiveProgress& progress) { return progress.logsDone < 2; };
  const ArchiveSummary stopped = ConvertArchive(request);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(ArchiveReportOf(stopped, Language::English).exitStatus, 130);
  // The two logs of the forum (converted together, one after the other)
  // stay whole; the log stopped leaves nothing.
  EXPECT_EQ(FileNames(out), (Names{"forum", "forum-2"}));
  EXPECT_EQ(FileNames(out / "forum"), (Names{"00001.eml", "00002.eml"}));
}

// Logs of one name are converted together: a stop can leave a log between
// them unstarted, and the later one still counts.
TEST(ConvertArchive, AStopBetweenLogsOfOneNameCountsEveryWholeLog) {
  TempDir dir;
  const std::string log = CrLfLines({Header("00001", "ID00000001", "s"), kDate, "t"});
  for (const char* name : {"a/x.log", "b.log", "c.log", "d/x.log"}) {
    std::filesystem::create_directories((dir / "logs" / name).parent_path());
    WriteBytes(dir / "logs" / name, log);
  }
  ArchiveRequest request{.inputs = {dir / "logs"}};
  request.output.folder = dir / "out";
  // a/x.log and d/x.log go first, then b.log is stopped at its start.
  request.progress = [](const ArchiveProgress& progress) { return progress.logsDone < 2; };
  const ArchiveSummary summary = ConvertArchive(request);
  EXPECT_TRUE(summary.cancelled);
  EXPECT_EQ(summary.converted, 2u);
  EXPECT_EQ(summary.messages, 2u);
  EXPECT_EQ(FileNames(dir / "out"), (Names{"x", "x-2"}));
}

// Every file under `folder` with its bytes, by its path there.
std::map<std::string, std::string> Tree(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[entry.path().lexically_relative(folder).generic_string()] = ReadBytes(entry.path());
    }
  }
  return files;
}

// The logs are shared out among workers; what is written is the same as
// with one, in every form, logs of a shared name included.
TEST_F(ConvertArchiveTest, SeveralWorkersWriteWhatOneWrites) {
  for (int i = 0; i < 24; ++i) {
    const auto folder = dir_ / "logs" / ("part" + std::to_string(i % 3));
    std::filesystem::create_directories(folder);
    WriteBytes(folder / ("log" + std::to_string(i % 8) + ".log"),
               CrLfLines({Header("0000" + std::to_string(i % 10),
                                 "ID0000000" + std::to_string(i % 4), "s" + std::to_string(i)),
                          kDate, "t"}));
  }
  for (const MailFormat format : {MailFormat::Eml, MailFormat::Mbox, MailFormat::Maildir}) {
    std::map<std::string, std::string> trees[2];
    std::size_t ownIds[2] = {};
    for (int w = 0; w < 2; ++w) {
      ArchiveRequest request{.inputs = {dir_ / "logs", dir_ / "other.log"},
                             .workers = w == 0 ? 1u : 4u};
      request.output.folder = dir_ / ("out" + std::to_string(w));
      request.output.format = format;
      request.output.encoding = MailEncoding::Utf8;
      std::vector<std::string> told;
      request.logDone = [&told](const LogOutcome& outcome) {
        told.push_back(outcome.log.string());
      };
      const ArchiveSummary summary = ConvertArchive(request);
      ownIds[w] = summary.ownIds;
      trees[w] = Tree(request.output.folder);
      // Told in the logs' order whatever the order they ended in.
      EXPECT_TRUE(std::is_sorted(told.begin(), told.end() - 1)) << told.size();
      std::filesystem::remove_all(request.output.folder);
    }
    EXPECT_GT(trees[0].size(), 20u);
    EXPECT_EQ(trees[0], trees[1]) << static_cast<int>(format);
    EXPECT_EQ(ownIds[0], ownIds[1]);
  }
}

}  // namespace
}  // namespace pelavoro
