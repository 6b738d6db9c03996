#include "conversion/ConvertArchive.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "file/PathText.h"
#include "mail/OutputFolder.h"
#include "mail/StandardHeader.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

// A path is kept as its bare text: a std::filesystem::path holds a list of
// its parts besides, several times the size, which 10,000 logs would feel.
struct FoundLog {
  std::filesystem::path::string_type text;
  std::filesystem::path Path() const { return text; }
  bool inFolder = false;  // found in a folder: one that is no log is skipped
  std::uint64_t size = 0;
};

bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

bool SamePlace(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

// Every file under `folder` in name order, but for the output folder's
// (which may lie inside it). A folder that cannot be read is a failure.
void FindLogsIn(const std::filesystem::path& folder, const std::filesystem::path& output,
                std::vector<FoundLog>& logs, std::vector<LogOutcome>& failed) {
  std::vector<FoundLog> found;
  std::error_code error;
  std::filesystem::recursive_directory_iterator walk(folder, error);
  const std::filesystem::recursive_directory_iterator end;
  for (; !error && walk != end; walk.increment(error)) {
    const std::filesystem::directory_entry& entry = *walk;
    std::error_code typeError;
    if (entry.is_directory(typeError)) {
      if (SamePlace(entry.path(), output)) walk.disable_recursion_pending();
      continue;
    }
    if (!entry.is_regular_file(typeError)) continue;
    std::error_code sizeError;
    const std::uintmax_t size = entry.file_size(sizeError);
    found.push_back(
        {entry.path().native(), true, sizeError ? 0 : static_cast<std::uint64_t>(size)});
  }
  if (error) {
    const std::filesystem::path where = walk == end ? folder : walk->path();
    failed.push_back({folder, IoFailure{FileAction::OpenFolder, where, error.value()}});
  }
  std::sort(found.begin(), found.end(),
            [](const FoundLog& a, const FoundLog& b) { return a.text < b.text; });
  logs.insert(logs.end(), std::make_move_iterator(found.begin()),
              std::make_move_iterator(found.end()));
}

// Names of the places the logs' messages go, one per log: the log's name,
// "-2", "-3", ... for a name taken already.
class PlaceNames {
 public:
  std::string Take(const std::filesystem::path& log) {
    const std::string stem = PathText(log.stem());
    std::string name = stem;
    for (std::uint32_t k = 2; taken_.contains(Key(name)); ++k) {
      name = stem + "-" + DecimalText(k);
    }
    taken_.insert(Key(name));
    return name;
  }

 private:
  // Windows tells no names apart by case.
  static std::string Key(const std::string& name) {
#ifdef _WIN32
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
      return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    });
    return key;
#else
    return name;
#endif
  }

  std::set<std::string> taken_;
};

// The log id each log's messages are named under.
std::string LogIdOf(const ConversionRequest& each, const std::filesystem::path& log) {
  return each.logId.empty() ? DefaultLogId(log) : EscapedIdText(each.logId);
}

}  // namespace

bool IsSingleLog(const std::vector<std::filesystem::path>& inputs) {
  return inputs.size() == 1 && !IsFolder(inputs.front());
}

namespace {

// Work one worker takes at a time: a log, or every log of a log id that
// several logs share, in their order (their names depend on it).
struct Unit {
  std::vector<std::size_t> logs;
  bool sharesId = false;
};

// The logs of a run shared out among its workers; each log's outcome told,
// and summed up, in the logs' order.
class ArchiveRun {
 public:
  ArchiveRun(const ArchiveRequest& request, const std::vector<FoundLog>& logs,
             std::vector<std::string> places, ArchiveSummary& summary)
      : request_(request), logs_(logs), places_(std::move(places)), summary_(summary) {
    progress_.logs = logs.size();
    for (const FoundLog& log : logs) progress_.bytes += log.size;
  }

  void Run(const std::vector<Unit>& units, std::size_t workers) {
    units_ = &units;
    workers = std::max<std::size_t>(1, std::min(workers, units.size()));
    {
      std::vector<std::jthread> others;
      for (std::size_t i = 1; i < workers; ++i) others.emplace_back([this] { WorkCatching(); });
      WorkCatching();
    }
    // A stopped run may have left a log of a shared log id unstarted: the
    // ones after it are told all the same.
    while (!untold_.empty()) TellFirstUntold();
    // What no log's outcome can hold (memory exhausted, say) goes on up.
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void WorkCatching() {
    try {
      Work();
    } catch (...) {
      const std::scoped_lock lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      stopped_.store(true);
    }
  }

  void Work() {
    while (!stopped_.load()) {
      const std::size_t next = nextUnit_.fetch_add(1);
      if (next >= units_->size()) return;
      const Unit& unit = (*units_)[next];
      std::optional<SharedMessageNames> shared;
      if (unit.sharesId) shared.emplace();
      for (std::size_t index : unit.logs) {
        if (stopped_.load()) break;
        std::optional<SharedMessageNames::ForLog> naming;
        if (shared) naming.emplace(*shared);
        Convert(index, naming ? &*naming : nullptr);
      }
      if (shared) {
        const std::scoped_lock lock(mutex_);
        summary_.ownIds += shared->OwnIds();
        summary_.repeated += shared->Repeated();
      }
    }
  }

  void Convert(std::size_t index, MessageNaming* naming) {
    const ConversionRequest& each = request_.each;
    const FoundLog& log = logs_[index];
    ConversionRequest one = each;
    one.logPath = log.Path();
    one.syncToDisk = false;
    one.naming = naming;
    if (each.format == MailFormat::Eml) {
      one.outputFolder = each.outputFolder / PathFromUtf8(places_[index]);
    } else {
      one.lockFolder = false;  // the run holds the output folder's lock
      if (each.format == MailFormat::Mbox) one.mboxStem = PathFromUtf8(places_[index]);
    }
    std::uint64_t read = 0;
    one.progress = [this, &read](std::uint64_t now, std::uint64_t) {
      const std::scoped_lock lock(mutex_);
      progress_.bytesRead += now - std::min(now, read);
      read = std::max(read, now);
      return TellProgress();
    };
    LogOutcome outcome{one.logPath, ConvertLogFile(one)};
    if (!std::holds_alternative<MessagesWritten>(outcome.result) &&
        each.format == MailFormat::Eml) {
      // A log that wrote nothing leaves no folder behind.
      std::error_code ignored;  // only an empty folder goes
      std::filesystem::remove(one.outputFolder, ignored);
    }

    const std::scoped_lock lock(mutex_);
    progress_.bytesRead += log.size - std::min(log.size, read);
    ++progress_.logsDone;
    if (const auto* written = std::get_if<MessagesWritten>(&outcome.result)) {
      progress_.messages += written->count;
    }
    untold_.emplace(index, std::move(outcome));
    // Each outcome is told once those before it are.
    while (!untold_.empty() && untold_.begin()->first == told_) TellFirstUntold();
  }

  // Tells the first outcome not yet told and sums it up; only a failure's
  // outcome is kept.
  void TellFirstUntold() {
    const auto first = untold_.begin();
    LogOutcome& done = first->second;
    const bool skipped =
        std::holds_alternative<NotALog>(done.result) && logs_[first->first].inFolder;
    if (!skipped && request_.logDone) request_.logDone(done);
    if (const auto* written = std::get_if<MessagesWritten>(&done.result)) {
      ++summary_.logs;
      ++summary_.converted;
      summary_.messages += written->count;
    } else if (skipped) {
      summary_.skipped.push_back(done.log);  // something else kept beside the logs
    } else if (const auto* cancelled = std::get_if<Cancelled>(&done.result)) {
      summary_.messages += cancelled->count;
      summary_.cancelled = true;
    } else {
      ++summary_.logs;
      if (const auto* bad = std::get_if<BadDate>(&done.result)) summary_.messages += bad->written;
      summary_.failed.push_back(std::move(done));
    }
    told_ = first->first + 1;
    untold_.erase(first);
  }

  // Under the lock. Once one log is stopped, every other stops too.
  bool TellProgress() {
    if (stopped_.load()) return false;
    if (request_.progress && !request_.progress(progress_)) stopped_.store(true);
    return !stopped_.load();
  }

  const ArchiveRequest& request_;
  const std::vector<FoundLog>& logs_;
  const std::vector<std::string> places_;
  const std::vector<Unit>* units_ = nullptr;
  std::atomic<std::size_t> nextUnit_{0};
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  ArchiveProgress progress_;
  ArchiveSummary& summary_;
  std::map<std::size_t, LogOutcome> untold_;  // ended, waiting for those before
  std::size_t told_ = 0;
  std::exception_ptr failure_;
};

}  // namespace

ArchiveSummary ConvertArchive(const ArchiveRequest& request) {
  const ConversionRequest& each = request.each;
  ArchiveSummary summary;
  summary.outputFolder = each.outputFolder;
  summary.format = each.format;
  summary.encoding = each.encoding;

  std::vector<FoundLog> logs;
  for (const std::filesystem::path& input : request.inputs) {
    if (IsFolder(input)) {
      FindLogsIn(input, each.outputFolder, logs, summary.failed);
    } else {
      std::error_code error;
      const std::uintmax_t size = std::filesystem::file_size(input, error);
      logs.push_back({input.native(), false, error ? 0 : static_cast<std::uint64_t>(size)});
    }
  }

  // Each log's place, decided before any is converted so that it is the
  // same however the work is shared out; and the units of work.
  PlaceNames placeNames;
  std::vector<std::string> places;
  std::vector<Unit> units;
  std::unordered_map<std::string, std::size_t> unitOfId;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const std::filesystem::path path = logs[i].Path();
    places.push_back(each.format == MailFormat::Maildir ? "" : placeNames.Take(path));
    auto [entry, first] = unitOfId.try_emplace(LogIdOf(each, path), units.size());
    if (first) {
      units.push_back({{i}, false});
    } else {
      units[entry->second].logs.push_back(i);
      units[entry->second].sharesId = true;
    }
  }
  unitOfId.clear();

  try {
    CreateFolderIfMissing(each.outputFolder);
    // One run at a time in the output folder; its logs share it.
    const OutputFolder output(each.outputFolder);
    const FolderLock lock(output);
    ArchiveRun(request, logs, std::move(places), summary).Run(units, request.workers);
    // Once the run says the messages are written, they are on the disk.
    if (summary.messages > 0) output.SyncToDisk();
  } catch (const IoFailureError& failure) {
    if (summary.logs == 0) summary.logs = logs.size();
    summary.failed.push_back({each.outputFolder, failure.Failure()});
  }
  return summary;
}

}  // namespace pelavoro
