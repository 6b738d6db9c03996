// The plan of a run over many logs, from trees held in memory: what is
// found, what is passed over or fails to be listed, and each log's place.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "conversion/ArchivePlan.h"
#include "file/FileFailure.h"
#include "report/ArchiveReport.h"

namespace pelavoro {
namespace {

using Names = std::vector<std::string>;

// A tree of paths under "/t": each with its type; a folder that cannot be
// listed has an error, one listed part way too.
class MemoryTree : public FileTree {
 public:
  struct Node {
    EntryType type = EntryType::File;
    int listError = 0;
    bool partly = false;  // the error comes after the entries
  };

  // Adds "/t" itself, so a test names only what lies below it. emplace leaves an entry for "/t"
  // alone when the test gave one.
  MemoryTree(std::initializer_list<std::pair<const std::string, Node>> nodes) : nodes_(nodes) {
    nodes_.emplace("/t", Node{EntryType::Folder});
  }

  // Gives the direct children of a folder by comparing parent paths: for "/t" that is "/t/b", not
  // "/t/b/x.log". A folder to be listed needs a node of its own, since at() throws for a path the
  // map lacks.
  bool List(const std::filesystem::path& folder, std::vector<Entry>& entries,
            int& error) const override {
    const Node& node = nodes_.at(folder.generic_string());
    error = node.listError;
    // Unreadable(13) ends here with no entries. Unreadable(24, true) goes on to fill them and
    // returns false at the end, so the caller has both entries and an error to deal with.
    if (error != 0 && !node.partly) return false;
    for (const auto& [path, child] : nodes_) {
      if (std::filesystem::path(path).parent_path().generic_string() == folder.generic_string() &&
          path != folder.generic_string()) {
        entries.push_back({path, child.type, 1});
      }
    }
    return error == 0;
  }

  // Ignores the flag, so a link stays a link whatever the caller asks. The size is 1 for every
  // path, a missing one too.
  EntryType TypeOf(const std::filesystem::path& path, bool, std::uint64_t& size) const override {
    size = 1;
    const auto found = nodes_.find(path.lexically_normal().generic_string());
    return found == nodes_.end() ? EntryType::Missing : found->second.type;
  }

  std::filesystem::path Resolved(const std::filesystem::path& path) const override {
    std::filesystem::path normal = path.lexically_normal();
    // Normalizing "/t/in/." leaves "/t/in/", which has no filename; taking the parent drops the
    // slash, so both spellings of the folder compare equal.
    return normal.has_filename() ? normal : normal.parent_path();
  }

  // No date stands for a log whose first date cannot be had. The path is looked up without
  // normalizing, so it must be spelled as in SetFirstDate.
  std::optional<LogDate> FirstMessageDate(const std::filesystem::path& path) const override {
    const auto found = dates_.find(path.generic_string());
    return found == dates_.end() ? std::nullopt : std::optional<LogDate>(found->second);
  }
  // Puts no file in the tree: the path needs a node too. A second call for one path replaces its
  // date.
  void SetFirstDate(const std::string& path, LogDate date) { dates_[path] = date; }

 private:
  // Kept sorted by path, so List gives a folder's entries in that order, not in the order the test
  // wrote them.
  std::map<std::string, Node> nodes_;
  std::map<std::string, LogDate> dates_;
};

constexpr MemoryTree::Node kFile{EntryType::File};
constexpr MemoryTree::Node kFolder{EntryType::Folder};
constexpr MemoryTree::Node kLink{EntryType::Link};
constexpr MemoryTree::Node kFifo{EntryType::Other};
// A folder that cannot be listed (`partly`: to its end).
constexpr MemoryTree::Node Unreadable(int error, bool partly = false) {
  return {EntryType::Folder, error, partly};
}

// A plan flattened to text, so that a case can write down what it expects and compare whole lists.
// The plan's order is kept, and a log out of its turn fails the case.
struct Planned {
  Names logs;    // path:place
  Names failed;  // listing failures
  Names skipped;
};

// Runs the plan with the output folder fixed at "/t/out" and no log id given; a case that needs
// something standing in the output folder puts it there in its tree.
Planned PlanOf(const MemoryTree& tree, const std::vector<std::filesystem::path>& inputs,
               MailFormat format = MailFormat::Eml) {
  const ArchivePlan plan = PlanArchive(inputs, {.folder = "/t/out", .format = format}, "", tree);
  Planned planned;
  for (const PlannedLog& log : plan.logs)
    planned.logs.push_back(log.Path().generic_string() + ":" + log.place);
  for (const IoFailure& failure : plan.listingFailures)
    planned.failed.push_back(failure.path.generic_string());
  // The mark tells entries skipped for not being a file, such as a FIFO or a link, from those
  // skipped for another reason.
  for (const SkippedFile& file : plan.skipped) {
    planned.skipped.push_back(file.path.generic_string() + (file.notAFile ? " (no file)" : ""));
  }
  return planned;
}

TEST(ArchivePlan, HostileTrees) {
  struct Case {
    const char* what;
    MemoryTree tree;
    std::vector<std::filesystem::path> inputs;
    MailFormat format;
    Planned planned;
  };
  // A stem that is taken or not allowed gets a number from 2 up, even when no other log has it:
  // "cur.log" gets "cur-2". "...log" has the stem "..", which names no place, so it becomes "log",
  // and "..log" then gets "log-2". In the mbox case the place "a" would write over the input
  // a.mbox, so a.log gets "a-2" and a.mbox, with the same stem, "a-3"; the link at .b.mbox.partial
  // rules out "b".
  const Case cases[] = {
      {"folders in name order, the output folder inside the input passed over",
       {{"/t/b", kFolder},
        {"/t/b/x.log", kFile},
        {"/t/a.log", kFile},
        {"/t/out", kFolder},
        {"/t/out/a", kFolder},
        {"/t/out/a/00001.eml", kFile}},
       {"/t"},
       MailFormat::Eml,
       {{"/t/a.log:a", "/t/b/x.log:x"}, {}, {}}},
      {"a folder that cannot be listed is a failure; the others are listed",
       {{"/t/in", kFolder},
        {"/t/in/a", Unreadable(13)},
        {"/t/in/a/x.log", kFile},
        {"/t/in/b", Unreadable(24, true)},
        {"/t/in/b/y.log", kFile},
        {"/t/in/c.log", kFile}},
       {"/t/in"},
       MailFormat::Eml,
       {{"/t/in/b/y.log:y", "/t/in/c.log:c"}, {"/t/in/a", "/t/in/b"}, {}}},
      {"FIFOs and links to folders are named as skipped",
       {{"/t/in", kFolder}, {"/t/in/pipe", kFifo}, {"/t/in/up", kLink}, {"/t/in/a.log", kFile}},
       {"/t/in"},
       MailFormat::Eml,
       {{"/t/in/a.log:a"}, {}, {"/t/in/pipe (no file)", "/t/in/up (no file)"}}},
      {"stems that name no place, the lock or a Maildir folder",
       {{"/t/in", kFolder},
        {"/t/in/...log", kFile},
        {"/t/in/..log", kFile},
        {"/t/in/.pelavoro.lock.txt", kFile},
        {"/t/in/cur.log", kFile}},
       {"/t/in"},
       MailFormat::Eml,
       {{"/t/in/...log:log", "/t/in/..log:log-2", "/t/in/.pelavoro.lock.txt:.pelavoro.lock-2",
         "/t/in/cur.log:cur-2"},
        {},
        {}}},
      {"a place that is a file or a link in the output folder is not used; a folder is",
       {{"/t/in", kFolder},
        {"/t/in/a.log", kFile},
        {"/t/in/b.log", kFile},
        {"/t/in/c.log", kFile},
        {"/t/out", kFolder},
        {"/t/out/a", kFile},
        {"/t/out/b", kLink},
        {"/t/out/c", kFolder}},
       {"/t/in"},
       MailFormat::Eml,
       {{"/t/in/a.log:a-2", "/t/in/b.log:b-2", "/t/in/c.log:c"}, {}, {}}},
      {"inputs in the output folder keep their names",
       {{"/t/out", kFolder},
        {"/t/out/forum", kFile},
        {"/t/out/logs", kFolder},
        {"/t/out/logs/logs.log", kFile}},
       {"/t/out/forum", "/t/out/logs"},
       MailFormat::Eml,
       {{"/t/out/forum:forum-2", "/t/out/logs/logs.log:logs-2"}, {}, {}}},
      {"html: no place has the name of one of the site's own files",
       {{"/t/in", kFolder},
        {"/t/in/index.html.log", kFile},
        {"/t/in/style.css.log", kFile},
        {"/t/in/search.log", kFile}},
       {"/t/in"},
       MailFormat::Html,
       {{"/t/in/index.html.log:index.html-2", "/t/in/search.log:search",
         "/t/in/style.css.log:style.css-2"},
        {},
        {}}},
      {"mbox: a file per place, never an input's",
       {{"/t/out", kFolder},
        {"/t/out/a.mbox", kFile},
        {"/t/out/a.log", kFile},
        {"/t/out/.b.mbox.partial", kLink},
        {"/t/b.log", kFile}},
       {"/t/out/a.mbox", "/t/out/a.log", "/t/b.log"},
       MailFormat::Mbox,
       // The two logs of the log id "a", with no dates, in their paths' order.
       {{"/t/out/a.log:a-2", "/t/out/a.mbox:a-3", "/t/b.log:b-2"}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Planned planned = PlanOf(c.tree, c.inputs, c.format);
    EXPECT_EQ(planned.logs, c.planned.logs);
    EXPECT_EQ(planned.failed, c.planned.failed);
    EXPECT_EQ(planned.skipped, c.planned.skipped);
  }
}

TEST(ArchivePlan, TheOutputFolderAsAnInputFolderIsRefused) {
  const MemoryTree tree{{"/t/in", kFolder}, {"/t/in/a.log", kFile}};
  // The two paths differ as text, "/t/in" and "/t/in/.", and must be found to be one folder. An
  // output folder merely inside an input is passed over, as the first case of HostileTrees shows;
  // the same folder stops the whole run.
  const ArchivePlan plan = PlanArchive({"/t/in"}, {.folder = "/t/in/."}, "", tree);
  ASSERT_TRUE(plan.refused);
  EXPECT_EQ(plan.refused->action, FileAction::WriteIntoInput);
  EXPECT_TRUE(plan.logs.empty());
  EXPECT_EQ(IoFailureText(*plan.refused),
            "cannot write into the folder the logs are read from, /t/in");
}

// The desktop program's box for a refused run says why, and nothing of
// logs converted.
TEST(ArchivePlan, ARefusedRunSaysWhy) {
  ArchiveSummary summary;
  summary.refused = IoFailure{FileAction::WriteIntoInput, "/home/taro/Desktop/~EML", 0};
  // The refusal stands among the failures too, yet the expected message is its sentence alone.
  summary.failed.push_back({"/home/taro/Desktop/~EML", *summary.refused});
  const RunReport report = ArchiveReportOf(summary, Language::Japanese);
  EXPECT_EQ(report.message, "ログを読むフォルダ /home/taro/Desktop/~EML には書き出せません.");
  EXPECT_EQ(report.box, ReportBox::Error);
  EXPECT_EQ(report.exitStatus, 64);
}

TEST(ArchivePlan, LogsOfOneLogIdAreOneGroupInTheirOrder) {
  const MemoryTree tree{{"/t/a", kFolder},
                        {"/t/a/forum.log", kFile},
                        {"/t/b", kFolder},
                        {"/t/b/forum.log", kFile},
                        {"/t/b/other.log", kFile}};
  const OutputChoice output{.folder = "/t/out"};
  const ArchivePlan plan = PlanArchive({"/t/a", "/t/b"}, output, "", tree);
  ASSERT_EQ(plan.groups.size(), 2u);
  // A group holds indexes into plan.logs, not paths: a/forum.log is 0, b/forum.log 1 and
  // b/other.log 2.
  EXPECT_EQ(plan.groups[0].logs, (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(plan.groups[0].sharesId);
  EXPECT_EQ(plan.groups[0].logId, "forum");
  EXPECT_EQ(plan.groups[1].logs, (std::vector<std::size_t>{2}));
  EXPECT_FALSE(plan.groups[1].sharesId);
  EXPECT_EQ(plan.groups[1].logId, "other");
  // One log id given for all: one group, named by it.
  const ArchivePlan given = PlanArchive({"/t/a", "/t/b"}, output, "f=2Erum", tree);
  ASSERT_EQ(given.groups.size(), 1u);
  // The id comes in already escaped, "=2E" for ".", and the group must carry it unchanged, not
  // escape it again.
  EXPECT_EQ(given.groups[0].logId, "f=2Erum");
}

// A message keeps its name (its "-2", its place) only if the logs of its
// log id come in one order on every run, however they are given.
TEST(ArchivePlan, LogsOfOneLogIdComeInTheOrderOfTheirFirstDates) {
  MemoryTree tree{{"/t/may", kFolder},    {"/t/may/forum.log", kFile},
                  {"/t/mar", kFolder},    {"/t/mar/forum.log", kFile},
                  {"/t/pipe", kFolder},   {"/t/pipe/forum.log", kFile},
                  {"/t/other.log", kFile}};
  // A date is year, month, day, hour and minute. The log under /t/pipe is left without one, so it
  // must come last.
  tree.SetFirstDate("/t/may/forum.log", {1997, 5, 1, 9, 0});
  tree.SetFirstDate("/t/mar/forum.log", {1997, 3, 14, 12, 34});
  const OutputChoice output{.folder = "/t/out"};
  for (const std::vector<std::filesystem::path>& inputs :
       {std::vector<std::filesystem::path>{"/t/may", "/t/other.log", "/t/pipe", "/t/mar"},
        std::vector<std::filesystem::path>{"/t/pipe", "/t/mar", "/t/other.log", "/t/may"},
        std::vector<std::filesystem::path>{"/t/mar", "/t/may", "/t/pipe", "/t/other.log"}}) {
    const ArchivePlan plan = PlanArchive(inputs, output, "", tree);
    Names forum;
    for (const PlannedLog& log : plan.logs) {
      // Only the logs that share an id are compared; where other.log stands in the plan is left
      // open.
      if (log.Path().filename() == "forum.log") {
        forum.push_back(log.Path().generic_string() + ":" + log.place);
      }
    }
    // Dated ones by date; one with none (unreadable, a pipe) after them.
    EXPECT_EQ(forum, (Names{"/t/mar/forum.log:forum", "/t/may/forum.log:forum-2",
                            "/t/pipe/forum.log:forum-3"}));
    // There are two groups, forum and other, and the test does not rely on which is first.
    const IdGroup& group = plan.groups[plan.groups[0].logId == "forum" ? 0 : 1];
    ASSERT_EQ(group.logs.size(), 3u);
    EXPECT_EQ(plan.logs[group.logs[0]].Path(), "/t/mar/forum.log");
    EXPECT_EQ(plan.logs[group.logs[1]].Path(), "/t/may/forum.log");
  }
}

}  // namespace
}  // namespace pelavoro
