#include "conversion/ArchivePlan.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "file/FileHandle.h"
#include "file/PathText.h"
#include "html/SiteNames.h"
#include "mail/OutputFolder.h"
#include "messages/MessageIds.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

// The first part of `path` below `folder`, when it lies inside it.
std::optional<std::filesystem::path> FirstPartBelow(const std::filesystem::path& path,
                                                    const std::filesystem::path& folder) {
  const std::filesystem::path relative = path.lexically_relative(folder);
  if (relative.empty()) return std::nullopt;
  const std::filesystem::path first = *relative.begin();
  if (first == "." || first == "..") return std::nullopt;
  return first;
}

// Names of the places the logs' messages go, one per log: the log's name,
// "-2", "-3", ... for a name that is taken. Taken are: another log's place,
// the names the run keeps for itself (its lock, a Maildir's folders), the
// names in the output folder under which inputs of the run lie, and, where
// something is there already that the run would have to follow or remove,
// that name too.
class PlaceNames {
 public:
  PlaceNames(const std::vector<std::filesystem::path>& inputs, const OutputChoice& output,
             const FileTree& tree)
      : output_(output), tree_(tree) {
    for (const std::string_view own : {std::string_view(kFolderLockName), std::string_view("cur"),
                                       std::string_view("new"), std::string_view("tmp")}) {
      taken_.insert(NameKey(std::string(own)));
    }
    // Html: the site's own files lie beside the places.
    if (output.format == MailFormat::Html) {
      for (const std::string_view own : kSiteFiles) taken_.insert(NameKey(std::string(own)));
    }
    const std::filesystem::path resolved = tree.Resolved(output.folder);
    for (const std::filesystem::path& input : inputs) {
      if (const auto first = FirstPartBelow(tree.Resolved(input), resolved)) {
        taken_.insert(NameKey(PathText(*first)));
      }
    }
  }

  std::string Take(const std::filesystem::path& log) {
    std::string stem = PathText(log.stem());
    // "...log" has the stem "..": no name of a place.
    if (stem.empty() || stem == "." || stem == "..") stem = "log";
    std::string name = stem;
    for (std::uint32_t k = 2; !Free(name); ++k) name = stem + "-" + DecimalText(k);
    for (const auto& [entry, own] : Entries(name)) taken_.insert(NameKey(entry));
    return name;
  }

 private:
  // What the place `name` puts into the output folder, and of what type.
  std::vector<std::pair<std::string, EntryType>> Entries(const std::string& name) const {
    if (output_.format == MailFormat::Mbox) {
      return {{name + ".mbox", EntryType::File}, {"." + name + ".mbox.partial", EntryType::File}};
    }
    return {{name, EntryType::Folder}};
  }

  // Whether each entry of the place may be the run's: not taken, and
  // nothing there but what the run writes into (an earlier run's).
  bool Free(const std::string& name) const {
    for (const auto& [entry, own] : Entries(name)) {
      if (taken_.contains(NameKey(entry))) return false;
      // Html: a place never looks like a file of the site beside it (a
      // page, a search piece, a hidden temporary, the spill).
      if (output_.format == MailFormat::Html &&
          (IsSiteFileName(entry) || !TemporaryOf(entry).empty() || IsSpillName(entry))) {
        return false;
      }
      std::uint64_t size = 0;
      const EntryType there = tree_.TypeOf(output_.folder / PathFromUtf8(entry), false, size);
      if (there != EntryType::Missing && there != own) return false;
    }
    return true;
  }

  const OutputChoice& output_;
  const FileTree& tree_;
  std::set<std::string> taken_;
};

// Every file under the input folder `folder` in name order, but for those
// in the output folder (which may lie inside it). A folder that cannot be
// listed is a failure, and the listing goes on with the others; it never
// holds more than one folder open.
void FindLogsIn(const std::filesystem::path& folder, const std::filesystem::path& output,
                const FileTree& tree, ArchivePlan& plan) {
  std::vector<PlannedLog> found;
  std::vector<SkippedFile> skipped;
  std::vector<IoFailure> failures;
  // Each folder with its resolved path: folders are never entered through
  // links, so a folder's is its parent's and its name.
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pending{
      {folder, tree.Resolved(folder)}};
  std::vector<FileTree::Entry> entries;
  while (!pending.empty()) {
    const auto [path, resolved] = std::move(pending.back());
    pending.pop_back();
    entries.clear();
    int error = 0;
    if (!tree.List(path, entries, error)) {
      failures.push_back({FileAction::OpenFolder, path, error});
    }
    for (FileTree::Entry& entry : entries) {
      switch (entry.type) {
        case EntryType::File:
          found.push_back({entry.path.native(), true, entry.size, {}});
          break;
        case EntryType::Folder: {
          std::filesystem::path inner = resolved / entry.path.filename();
          if (inner != output) pending.emplace_back(std::move(entry.path), std::move(inner));
          break;
        }
        case EntryType::Link:
        case EntryType::Other:
        case EntryType::Missing:
          skipped.push_back({std::move(entry.path), true});
          break;
      }
    }
  }
  std::sort(found.begin(), found.end(),
            [](const PlannedLog& a, const PlannedLog& b) { return a.text < b.text; });
  std::sort(skipped.begin(), skipped.end(),
            [](const SkippedFile& a, const SkippedFile& b) { return a.path < b.path; });
  std::sort(failures.begin(), failures.end(),
            [](const IoFailure& a, const IoFailure& b) { return a.path < b.path; });
  plan.listingFailures.insert(plan.listingFailures.end(), std::make_move_iterator(failures.begin()),
                              std::make_move_iterator(failures.end()));
  plan.logs.insert(plan.logs.end(), std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));
  plan.skipped.insert(plan.skipped.end(), std::make_move_iterator(skipped.begin()),
                      std::make_move_iterator(skipped.end()));
}

// Puts the logs at `positions` (one log id's) in the order of their first
// messages' dates, each log without one after those with one; logs of one
// date, and those without, in the order of their paths. Each keeps its
// name: the order the logs were given in no longer counts.
void PutInDateOrder(const std::vector<std::size_t>& positions, std::vector<PlannedLog>& logs,
                    const FileTree& tree) {
  struct Dated {
    std::optional<std::tuple<int, int, int, int, int>> date;
    PlannedLog log;
  };
  std::vector<Dated> dated;
  for (std::size_t position : positions) {
    std::optional<std::tuple<int, int, int, int, int>> date;
    if (const std::optional<LogDate> first = tree.FirstMessageDate(logs[position].Path())) {
      date.emplace(first->year, first->month, first->day, first->hour, first->minute);
    }
    dated.push_back({date, std::move(logs[position])});
  }
  std::stable_sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) {
    if (a.date.has_value() != b.date.has_value()) return a.date.has_value();
    if (a.date != b.date) return *a.date < *b.date;
    return a.log.text < b.log.text;
  });
  for (std::size_t k = 0; k < positions.size(); ++k) logs[positions[k]] = std::move(dated[k].log);
}

}  // namespace

std::optional<std::filesystem::path> InputFolderAsOutput(
    const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
    const FileTree& tree) {
  const std::filesystem::path resolvedOutput = tree.Resolved(output);
  for (const std::filesystem::path& input : inputs) {
    std::uint64_t size = 0;
    if (tree.TypeOf(input, true, size) == EntryType::Folder &&
        tree.Resolved(input) == resolvedOutput) {
      return input;
    }
  }
  return std::nullopt;
}

ArchivePlan PlanArchive(const std::vector<std::filesystem::path>& inputs,
                        const OutputChoice& output, const std::string& logId,
                        const FileTree& tree) {
  ArchivePlan plan;
  if (const auto same = InputFolderAsOutput(inputs, output.folder, tree)) {
    plan.refused = IoFailure{FileAction::WriteIntoInput, *same, 0};
    return plan;
  }
  const std::filesystem::path resolvedOutput = tree.Resolved(output.folder);
  for (const std::filesystem::path& input : inputs) {
    std::uint64_t size = 0;
    if (tree.TypeOf(input, true, size) == EntryType::Folder) {
      FindLogsIn(input, resolvedOutput, tree, plan);
    } else {
      plan.logs.push_back({input.native(), false, size, {}});
    }
  }

  // The logs of each log id.
  std::unordered_map<std::string, std::size_t> groupOfId;
  for (std::size_t i = 0; i < plan.logs.size(); ++i) {
    std::string id = LogIdOf(plan.logs[i].Path(), logId);
    auto [entry, first] = groupOfId.try_emplace(id, plan.groups.size());
    if (first) {
      plan.groups.push_back({{i}, false, std::move(id)});
    } else {
      plan.groups[entry->second].logs.push_back(i);
      plan.groups[entry->second].sharesId = true;
    }
  }
  for (const IdGroup& group : plan.groups) {
    if (group.sharesId) PutInDateOrder(group.logs, plan.logs, tree);
  }
  // Each log's place, decided before any is converted so that it is the
  // same however the work is shared out.
  PlaceNames placeNames(inputs, output, tree);
  for (PlannedLog& log : plan.logs) {
    if (output.format != MailFormat::Maildir) log.place = placeNames.Take(log.Path());
  }
  return plan;
}

bool SystemFileTree::List(const std::filesystem::path& folder, std::vector<Entry>& entries,
                          int& error) const {
  // Listed by the file layer, which reads folders of any path's length.
  std::vector<std::filesystem::path> names;
  const bool listed = ListFolder(folder, names, error);
  for (const std::filesystem::path& name : names) {
    const std::filesystem::path path = folder / name;
    std::uint64_t size = 0;
    EntryType type = TypeOf(path, true, size);
    // A link to a folder is never entered from a folder: it could lead out
    // of it, or round in a circle.
    std::error_code linkError;
    if (type == EntryType::Folder && std::filesystem::is_symlink(path, linkError)) {
      type = EntryType::Link;
    }
    entries.push_back({path, type, size});
  }
  return listed;
}

EntryType SystemFileTree::TypeOf(const std::filesystem::path& path, bool followLink,
                                 std::uint64_t& size) const {
  // One look a log: a folder of many small logs costs a look at each.
  switch (KindOfPath(path, followLink, size)) {
    case PathKind::Missing:
      return EntryType::Missing;
    case PathKind::File:
      return EntryType::File;
    case PathKind::Folder:
      return EntryType::Folder;
    case PathKind::Link:
      return EntryType::Link;
    case PathKind::Other:
      break;
  }
  return EntryType::Other;
}

std::optional<LogDate> SystemFileTree::FirstMessageDate(const std::filesystem::path& path) const {
  std::uint64_t size = 0;
  if (TypeOf(path, true, size) != EntryType::File) return std::nullopt;
  return pelavoro::FirstMessageDate(path, encoding_);
}

std::filesystem::path SystemFileTree::Resolved(const std::filesystem::path& path) const {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) resolved = std::filesystem::absolute(path, error).lexically_normal();
  // "out/" and "out" are one folder.
  return resolved.has_filename() ? resolved : resolved.parent_path();
}

}  // namespace pelavoro
