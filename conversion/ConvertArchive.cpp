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
#include <utility>

#include "file/FileHandle.h"
#include "file/PathText.h"
#include "html/Page.h"
#include "html/Site.h"
#include "mail/HeldOutput.h"

namespace pelavoro {
namespace {

bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// Html: where the files of each folder of the site go, the top's under ""
// and each log's under its place, all looked at before the run writes. What
// still waits when the run ends (stopped, failed) is taken away.
class SiteStages {
 public:
  SiteStages(const OutputFolder& top, const std::vector<PlannedLog>& logs) : top_(top) {
    std::vector<std::string> earlier = LookBeforeWriting(top.Path());
    bool waits = !earlier.empty();
    std::map<std::string, std::vector<std::string>> places;
    for (const PlannedLog& log : logs) {
      const std::filesystem::path path = top.Path() / PathFromUtf8(log.place);
      std::error_code error;
      const auto type = std::filesystem::symlink_status(LongPathForm(path), error).type();
      if (type == std::filesystem::file_type::not_found) newPlaces_.insert(log.place);
      // A place that is no folder (a link) fails as its log is converted.
      std::vector<std::string> found;
      if (type == std::filesystem::file_type::directory) found = LookBeforeWriting(path);
      waits = waits || !found.empty();
      places[log.place] = std::move(found);
    }
    // One earlier file anywhere makes the whole site wait: its index and
    // search link every place.
    stages_.try_emplace("", waits, std::move(earlier));
    for (auto& [place, found] : places) stages_.try_emplace(place, waits, std::move(found));
  }
  SiteStages(const SiteStages&) = delete;
  SiteStages& operator=(const SiteStages&) = delete;
  ~SiteStages() {
    for (auto& [place, stage] : stages_) {
      if (!stage.Holds()) continue;
      if (place.empty()) {
        stage.Discard(top_);
        continue;
      }
      try {
        const OutputFolder folder(top_, place);
        stage.Discard(folder);
      } catch (const IoFailureError&) {
        // Gone or taken by something else: nothing of ours to take away.
      }
      if (newPlaces_.contains(place)) top_.RemoveEmptyFolder(place);
    }
  }

  SiteStage& Top() { return stages_.at(""); }
  // Looked up by the workers at once: the map does not change while they run.
  SiteStage& Of(const std::string& place) { return stages_.at(place); }

  // Puts the files of the places of `logs`, then the top's, in place.
  void PutInPlace(std::span<const SiteLog> logs) {
    for (const SiteLog& log : logs) {
      const std::string place = log.place.substr(0, log.place.size() - 1);  // without its "/"
      const OutputFolder folder(top_, place);
      Of(place).PutInPlace(folder);
    }
    Top().PutInPlace(top_);
  }

 private:
  const OutputFolder& top_;
  std::map<std::string, SiteStage> stages_;
  std::set<std::string> newPlaces_;  // not there before the run
};

}  // namespace

bool IsSingleLog(const std::vector<std::filesystem::path>& inputs) {
  return inputs.size() == 1 && !IsFolder(inputs.front());
}

namespace {

// The logs of a run shared out among its workers; each log's outcome told,
// and summed up, in the logs' order.
class ArchiveRun {
 public:
  ArchiveRun(const ArchiveRequest& request, const std::vector<PlannedLog>& logs,
             const HeldOutput& output, ArchiveSummary& summary, SiteStages* stages)
      : request_(request), logs_(logs), output_(output), summary_(summary), stages_(stages) {
    progress_.logs = logs.size();
    for (const PlannedLog& log : logs) progress_.bytes += log.size;
  }

  void Run(const std::vector<IdGroup>& groups, std::size_t workers) {
    groups_ = &groups;
    workers = std::max<std::size_t>(1, std::min(workers, groups.size()));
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
      const std::size_t next = nextGroup_.fetch_add(1);
      if (next >= groups_->size()) return;
      const IdGroup& group = (*groups_)[next];
      std::optional<SharedMessageNames> shared;
      std::optional<EarlierLogPages> pages;
      if (group.sharesId) shared.emplace();
      if (group.sharesId && request_.output.format == MailFormat::Html) pages.emplace();
      for (std::size_t index : group.logs) {
        if (stopped_.load()) break;
        std::optional<SharedMessageNames::NamesOfOneLog> naming;
        if (shared) naming.emplace(*shared);
        Convert(index, group.logId, naming ? &*naming : nullptr, pages ? &*pages : nullptr);
      }
      if (shared) {
        const std::scoped_lock lock(mutex_);
        summary_.ownIds += shared->OwnIds();
        summary_.repeated += shared->Repeated();
      }
    }
  }

  void Convert(std::size_t index, const std::string& logId, MessageNaming* naming,
               EarlierLogPages* pages) {
    const PlannedLog& log = logs_[index];
    ConversionRequest one{.logPath = log.Path(),
                          .output = request_.output,
                          .logId = logId,
                          .inputEncoding = request_.inputEncoding,
                          .naming = naming,
                          .heldOutput = &output_,
                          .earlierPages = pages,
                          .siteStage = stages_ != nullptr ? &stages_->Of(log.place) : nullptr};
    if (one.output.format == MailFormat::Mbox) one.mboxStem = PathFromUtf8(log.place);
    std::uint64_t read = 0;
    one.progress = [this, &read](std::uint64_t now, std::uint64_t) {
      const std::scoped_lock lock(mutex_);
      progress_.bytesRead += now - std::min(now, read);
      read = std::max(read, now);
      return TellProgress();
    };
    LogOutcome outcome{one.logPath, ConvertInPlace(one, log.place)};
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

  // Converts `one` into its place. An eml log's place is its folder, never
  // followed if a link; one this run made and the log left empty goes again.
  ConversionResult ConvertInPlace(ConversionRequest& one, const std::string& place) {
    // Html: a folder per log too, in a site whose own files the run writes.
    if (one.output.format != MailFormat::Eml && one.output.format != MailFormat::Html) {
      return ConvertLogFile(one);
    }
    bool made = false;
    try {
      // Made and checked, then let go: the conversion opens it again, and
      // a worker holds as few files open as it can.
      const OutputFolder folder(output_.Folder(), place);
      made = folder.Made();
      one.output.folder = folder.Path();
    } catch (const IoFailureError& failure) {
      return failure.Failure();
    }
    ConversionResult result = ConvertLogFile(one);
    if (!std::holds_alternative<MessagesWritten>(result) && made) {
      output_.Folder().RemoveEmptyFolder(place);
    }
    return result;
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
      AddToSite(first->first, written->html);
      ++summary_.logs;
      ++summary_.converted;
      summary_.messages += written->count;
    } else if (skipped) {
      summary_.skipped.push_back({done.log, false});  // something else kept beside the logs
    } else if (const auto* cancelled = std::get_if<Cancelled>(&done.result)) {
      // A log stopped part way keeps the pages of its whole messages.
      AddToSite(first->first, cancelled->html);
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

  // Html: the log `index` in the site's index and search, when it has pages
  // (named by its forum, or by its place, so that two logs of one name are
  // told apart).
  void AddToSite(std::size_t index, const HtmlLogSummary& pages) {
    if (pages.messages == 0) return;
    siteLogs_.push_back({logs_[index].place + "/", pages});
  }

  // Once one log is stopped, every other stops too.
  bool TellProgress() {
    if (stopped_.load()) return false;
    if (request_.progress && !request_.progress(progress_)) stopped_.store(true);
    return !stopped_.load();
  }

  const ArchiveRequest& request_;
  const std::vector<PlannedLog>& logs_;
  const HeldOutput& output_;
  const std::vector<IdGroup>* groups_ = nullptr;
  std::atomic<std::size_t> nextGroup_{0};
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  ArchiveProgress progress_;
  ArchiveSummary& summary_;
  SiteStages* const stages_;
  std::map<std::size_t, LogOutcome> untold_;  // ended, waiting for those before
  std::size_t told_ = 0;
  std::exception_ptr failure_;
  std::vector<SiteLog> siteLogs_;  // html: the logs written, in order

 public:
  const std::vector<SiteLog>& SiteLogs() const { return siteLogs_; }
  // Whether the run is still wanted, asked once the logs are done.
  bool StillWanted() {
    const std::scoped_lock lock(mutex_);
    return TellProgress();
  }
};

}  // namespace

ArchiveSummary ConvertArchive(const ArchiveRequest& request) {
  const OutputChoice& output = request.output;
  ArchiveSummary summary;
  summary.outputFolder = output.folder;
  summary.inputs = request.inputs;
  summary.format = output.format;
  summary.encoding = output.encoding;
  const auto fail = [&](LogOutcome outcome) {
    if (request.logDone) request.logDone(outcome);
    summary.failed.push_back(std::move(outcome));
  };

  ArchivePlan plan = PlanArchive(request.inputs, output, request.logId, SystemFileTree());
  if (plan.refused) {
    summary.refused = plan.refused;
    fail({output.folder, *plan.refused});
    return summary;
  }
  // What could not be listed is said first, and the other logs are tried.
  for (IoFailure& failure : plan.listingFailures) {
    std::filesystem::path folder = failure.path;
    fail({std::move(folder), std::move(failure)});
  }
  summary.skipped = std::move(plan.skipped);

  // Html over an earlier site: whether the new site is being put in place,
  // and whether it is.
  bool waits = false, placing = false, placed = false;
  try {
    CreateFolderIfMissing(output.folder);
    // One run at a time in the output folder; its logs share it.
    const HeldOutput held(output.folder, output.format);
    // A page of the user's in the way refuses the run before it writes.
    std::optional<SiteStages> stages;
    if (output.format == MailFormat::Html) {
      try {
        stages.emplace(held.Folder(), plan.logs);
      } catch (const IoFailureError& failure) {
        if (failure.Failure().action != FileAction::NotOurFile) throw;
        // No log is read; those that are none are said as a run says them.
        summary.usersFileInTheWay = true;
        for (const PlannedLog& log : plan.logs) {
          if (!log.inFolder || HoldsAMessage(log.Path(), request.inputEncoding)) {
            ++summary.logs;
          } else {
            summary.skipped.push_back({log.Path(), false});
          }
        }
        throw;
      }
    }
    waits = stages && stages->Top().Waits();
    ArchiveRun run(request, plan.logs, held, summary, stages ? &*stages : nullptr);
    run.Run(plan.groups, request.workers);
    // The site's index and search page link the logs that have pages; over
    // an earlier site, only a run that was not stopped replaces it.
    if (output.format == MailFormat::Html && !run.SiteLogs().empty() &&
        !(waits && summary.cancelled)) {
      std::filesystem::path name = output.folder.filename();
      if (name.empty()) name = output.folder.parent_path().filename();
      WriteSiteFiles(held.Folder(), run.SiteLogs(), &stages->Top());
      WriteSiteIndex(held.Folder(), run.SiteLogs(), PathText(name), &stages->Top());
      if (waits) {
        // A stop until the first page is renamed still leaves the earlier
        // site; once renaming, the site is made whole and the stop only said.
        if (!run.StillWanted()) {
          summary.cancelled = true;
        } else {
          placing = true;
          stages->PutInPlace(run.SiteLogs());
          placed = true;
          summary.stopTooLate = !run.StillWanted();
        }
      }
    }
    // Once the run says the messages are written, they are on the disk.
    if (summary.messages > 0) held.Folder().SyncToDisk();
  } catch (const IoFailureError& failure) {
    if (summary.logs == 0 && !summary.usersFileInTheWay) summary.logs = plan.logs.size();
    IoFailure failed = failure.Failure();
    failed.earlierKept = waits && !placing;
    fail({output.folder, std::move(failed)});
  }
  if (waits && !placed) {
    // Nothing of the run is on the disk but what waited, and went again.
    summary.earlierKept = !placing;
    summary.messages = 0;
  }
  if (summary.cancelled) {
    // Every log counts, those the stop left unstarted too.
    summary.logs = plan.logs.size() - static_cast<std::size_t>(std::count_if(
                                          summary.skipped.begin(), summary.skipped.end(),
                                          [](const SkippedFile& file) { return !file.notAFile; }));
  }
  std::sort(summary.skipped.begin(), summary.skipped.end(),
            [](const SkippedFile& a, const SkippedFile& b) { return a.path < b.path; });
  return summary;
}

}  // namespace pelavoro
