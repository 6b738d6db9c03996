#include "conversion/ConvertArchive.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "conversion/OutputForms.h"
#include "file/FileFailure.h"
#include "file/FileHandle.h"
#include "file/PathText.h"
#include "mail/HeldOutput.h"
#include "messages/OutputRun.h"

namespace pelavoro {
namespace {

bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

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
             const HeldOutput& output, ArchiveSummary& summary, OutputRun& run)
      : request_(request), logs_(logs), output_(output), summary_(summary), run_(run) {
    progress_.logs = logs.size();
    for (const PlannedLog& log : logs) progress_.bytes += log.size;
  }

  void Run(const std::vector<IdGroup>& groups, std::size_t workers) {
    groups_ = &groups;
    workers = std::max<std::size_t>(1, std::min(workers, groups.size()));
    {
      std::vector<std::jthread> others;
      // The mail forms' workers open and close a few files a log, each its
      // own: with many small logs they would wait on each other in every
      // open and close of the table of open files they share. (The html
      // form keeps files open from log to log, so its workers share it.)
      const bool ownFiles = request_.output.format != MailFormat::Html;
      for (std::size_t i = 1; i < workers; ++i) {
        others.emplace_back([this, ownFiles] {
          if (ownFiles) TakeOwnFileTable();
          WorkCatching();
        });
      }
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
      if (group.sharesId) shared.emplace();
      for (std::size_t index : group.logs) {
        if (stopped_.load()) break;
        std::optional<SharedMessageNames::NamesOfOneLog> naming;
        if (shared) naming.emplace(*shared);
        Convert(index, group.logId, naming ? &*naming : nullptr,
                group.sharesId ? std::optional<std::size_t>(next) : std::nullopt);
      }
      if (shared) {
        run_.GroupEnded(next);
        const std::scoped_lock lock(mutex_);
        summary_.ownIds += shared->OwnIds();
        summary_.repeated += shared->Repeated();
      }
    }
  }

  void Convert(std::size_t index, const std::string& logId, MessageNaming* naming,
               std::optional<std::size_t> group) {
    const PlannedLog& log = logs_[index];
    ConversionRequest one{.logPath = log.Path(),
                          .output = request_.output,
                          .logId = logId,
                          .inputEncoding = request_.inputEncoding,
                          .naming = naming,
                          .run = &run_,
                          .place = log.place,
                          .index = index,
                          .group = group};
    if (one.output.format == MailFormat::Mbox) one.mboxStem = PathFromUtf8(log.place);
    std::uint64_t read = 0;
    one.progress = [this, &read](std::uint64_t now, std::uint64_t) {
      unreported_.fetch_add(now - std::min(now, read));
      read = std::max(read, now);
      // A worker that finds another telling the progress leaves it to that
      // one, which also asks whether the run is still wanted: with many
      // small logs, workers waiting on each other here cost more than the
      // logs themselves.
      const std::unique_lock lock(mutex_, std::try_to_lock);
      if (!lock.owns_lock()) return !stopped_.load();
      progress_.bytesRead += unreported_.exchange(0);
      return TellProgress();
    };
    LogOutcome outcome{one.logPath, ConvertInPlace(one, log.place)};
    const std::scoped_lock lock(mutex_);
    // What is left in unreported_ goes in at the next telling, which adds
    // it before it tells.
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
      // Another run into the place itself (its lock held) is not written over.
      if (!made && HeldByAnotherRun(folder.Path())) {
        return IoFailure{FileAction::FolderInUse, folder.Path(), 0};
      }
    } catch (const IoFailureError& failure) {
      return failure.Failure();
    }
    ConversionResult result = ConvertLogFile(one);
    // Html: a log whose every message an earlier log of its log id had (the
    // same log given twice) has no page of its own either.
    if (made && (!std::holds_alternative<MessagesWritten>(result) ||
                 one.output.format == MailFormat::Html)) {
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
    // A log that failed part way (a date that is no date, memory) keeps its
    // whole messages, in the site's index and search too.
    run_.LogEnded(first->first, std::holds_alternative<MessagesWritten>(done.result) ||
                                    std::holds_alternative<Cancelled>(done.result) ||
                                    std::holds_alternative<BadDate>(done.result) ||
                                    std::holds_alternative<OutOfMemory>(done.result));
    if (const auto* written = std::get_if<MessagesWritten>(&done.result)) {
      ++summary_.logs;
      ++summary_.converted;
      summary_.messages += written->count;
    } else if (skipped) {
      summary_.skipped.push_back({done.log, false});  // something else kept beside the logs
    } else if (const auto* cancelled = std::get_if<Cancelled>(&done.result)) {
      // A log stopped part way keeps its whole messages.
      summary_.messages += cancelled->count;
      summary_.cancelled = true;
    } else {
      ++summary_.logs;
      if (const auto* bad = std::get_if<BadDate>(&done.result)) summary_.messages += bad->written;
      if (const auto* out = std::get_if<OutOfMemory>(&done.result))
        summary_.messages += out->written;
      summary_.failed.push_back(std::move(done));
    }
    told_ = first->first + 1;
    untold_.erase(first);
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
  // Bytes read and not yet in progress_ (their reader found it being told).
  std::atomic<std::uint64_t> unreported_{0};
  ArchiveProgress progress_;
  ArchiveSummary& summary_;
  OutputRun& run_;
  std::map<std::size_t, LogOutcome> untold_;  // ended, waiting for those before
  std::size_t told_ = 0;
  std::exception_ptr failure_;

 public:
  // Whether the run is still wanted, asked once the logs are done.
  bool StillWanted() {
    const std::scoped_lock lock(mutex_);
    return TellProgress();
  }
};

// The run of the output form over the logs of `plan`. A file of the user's
// in the way refuses the run before any log is read; the logs are then
// counted as a run counts them.
std::unique_ptr<OutputRun> StartFormRun(const ArchiveRequest& request, const ArchivePlan& plan,
                                        const HeldOutput& held, ArchiveSummary& summary) {
  std::vector<std::string> places;
  for (const PlannedLog& log : plan.logs) places.push_back(log.place);
  try {
    return OutputRunOf(request.output, held, places);
  } catch (const IoFailureError& failure) {
    if (failure.Failure().action != FileAction::NotOurFile) throw;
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

// Tells what became of an earlier output however the run ends.
struct EarlierTold {
  const OutputRun& run;
  EarlierOutput& earlier;
  ~EarlierTold() { earlier = run.Earlier(); }
};

// Converts the logs of `plan` into the output folder `held`, and ends the
// form's run.
void ConvertIntoHeld(const ArchiveRequest& request, const ArchivePlan& plan, const HeldOutput& held,
                     ArchiveSummary& summary, EarlierOutput& earlier) {
  const std::unique_ptr<OutputRun> form = StartFormRun(request, plan, held, summary);
  const EarlierTold told{*form, earlier};
  ArchiveRun run(request, plan.logs, held, summary, *form);
  run.Run(plan.groups, request.workers);
  const RunEnd end = form->End(summary.cancelled, [&run] { return run.StillWanted(); });
  summary.cancelled = summary.cancelled || end.stopped;
  summary.stopTooLate = end.stopTooLate;
  // Once the run says the messages are written, they are on the disk.
  if (summary.messages > 0) held.Folder().SyncToDisk();
}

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

  ArchivePlan plan =
      PlanArchive(request.inputs, output, request.logId, SystemFileTree(request.inputEncoding));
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

  EarlierOutput earlier = EarlierOutput::None;
  try {
    CreateFolderIfMissing(output.folder);
    // One run at a time in the output folder; its logs share it.
    const HeldOutput held(output.folder, output.format);
    ConvertIntoHeld(request, plan, held, summary, earlier);
  } catch (const IoFailureError& failure) {
    if (summary.logs == 0 && !summary.usersFileInTheWay) summary.logs = plan.logs.size();
    IoFailure failed = failure.Failure();
    failed.earlierKept = earlier == EarlierOutput::Kept;
    fail({output.folder, std::move(failed)});
  }
  if (earlier == EarlierOutput::Kept || earlier == EarlierOutput::Broken) {
    // Nothing of the run is on the disk but what waited, and went again.
    summary.earlierKept = earlier == EarlierOutput::Kept;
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
