#include "html/HtmlSite.h"

#include <system_error>
#include <utility>

#include "file/FileFailure.h"
#include "file/PathText.h"
#include "html/HtmlOutput.h"
#include "html/HtmlText.h"
#include "html/SiteNames.h"

namespace pelavoro {

HtmlSite::HtmlSite(const OutputFolder& top, std::span<const std::string> places) : top_(&top) {
  std::vector<std::string> earlier = LookBeforeWriting(top.Path());
  bool waits = !earlier.empty();
  std::map<std::string, std::vector<std::string>> found;
  for (const std::string& place : places) {
    const std::filesystem::path path = top.Path() / PathFromUtf8(place);
    std::error_code error;
    const auto type = std::filesystem::symlink_status(LongPathForm(path), error).type();
    if (type == std::filesystem::file_type::not_found) newPlaces_.insert(place);
    // A place that is no folder (a link) fails as its log is converted.
    std::vector<std::string> names;
    if (type == std::filesystem::file_type::directory) {
      // Another run into the place itself (its lock held): its hidden files
      // are no killed run's.
      if (HeldByAnotherRun(path)) ThrowIoFailure(FileAction::FolderInUse, path, 0);
      names = LookBeforeWriting(path);
    }
    waits = waits || !names.empty();
    found[place] = std::move(names);
  }
  // One earlier file anywhere makes the whole site wait: its index and
  // search link every place.
  waits_ = waits;
  members_.emplace(std::make_unique<FileSpill>(top, kMembersSpillName));
  stages_.try_emplace("", waits, std::move(earlier));
  for (auto& [place, names] : found) stages_.try_emplace(place, waits, std::move(names));
  BeginSearch(top);
}

void HtmlSite::BeginSearch(const OutputFolder& folder) {
  searchSpill_.emplace(folder, kSearchSpillName);
  search_.emplace(*searchSpill_);
}

SearchIndexWritten HtmlSite::WriteSearch(SiteFolder& staged, const OutputFolder& folder,
                                         std::span<const SiteLog> logs,
                                         std::span<const std::size_t> indices) {
  std::vector<std::size_t> siteLog;
  std::vector<std::string> links;
  for (std::size_t n = 0; n < logs.size(); ++n) {
    if (indices[n] >= siteLog.size()) siteLog.resize(indices[n] + 1, SearchTexts::kNoSiteLog);
    siteLog[indices[n]] = n;
    links.emplace_back();
    AppendLinkPath(links.back(), logs[n].place);
  }
  FileSpill runs(folder, kTermsSpillName);
  return WriteSearchIndex(*search_, siteLog, links, staged, runs);
}

HtmlSite::~HtmlSite() {
  // What still waits (a stop, a failure) goes: the earlier site stays.
  for (auto& [place, stage] : stages_) {
    if (!stage.Holds()) continue;
    if (own_) {
      stage.Discard(*own_);
      continue;
    }
    if (place.empty()) {
      stage.Discard(*top_);
      continue;
    }
    try {
      const OutputFolder folder(*top_, place);
      stage.Discard(folder);
    } catch (const IoFailureError&) {
      // Gone or taken by something else: nothing of ours to take away.
    }
    if (newPlaces_.contains(place)) top_->RemoveEmptyFolder(place);
  }
}

std::unique_ptr<MessageOutput> HtmlSite::OutputFor(const LogToWrite& log) {
  return top_ != nullptr ? OutputOfAPlace(log) : OutputOfTheSite(log);
}

std::unique_ptr<MessageOutput> HtmlSite::OutputOfTheSite(const LogToWrite& log) {
  // Its folder looked at under its lock.
  own_.emplace(log.folder, log.file);
  lock_.emplace(*own_, log.folderAboveHeld);
  std::vector<std::string> earlier = LookBeforeWriting(own_->Path(), log.file);
  waits_ = !earlier.empty();
  SiteStage& stage = stages_.try_emplace("", waits_, std::move(earlier)).first->second;
  members_.emplace(std::make_unique<FileSpill>(*own_, kMembersSpillName));
  BeginSearch(*own_);
  HtmlLogPlace place{
      .folder = &*own_,
      .stage = &stage,
      .search = &*search_,
      .log = log.index,
      .root = "",
      .file = ReadableName(PathText(log.path.stem())),
      .wholeSite = true,
      .goOn = log.stillWanted,
      .written =
          [this, index = log.index](const HtmlLogSummary& summary, SiteFolder& folder) {
            const SiteLog site{"", summary};
            const SearchIndexWritten search =
                WriteSearch(folder, *own_, std::span(&site, 1), std::span(&index, 1));
            WriteSiteFiles(folder, std::span(&site, 1), search);
            members_->Write(folder);
            // A re-run's pages wait for End, and go on the disk there.
            if (!waits_) own_->SyncToDisk();
            complete_ = true;
          },
      .members = [this](std::string_view id, PackedDate date,
                        std::string_view row) { members_->Add(0, id, date, row); }};
  return std::make_unique<HtmlOutput>(std::move(place));
}

std::unique_ptr<MessageOutput> HtmlSite::OutputOfAPlace(const LogToWrite& log) {
  auto folder = std::make_unique<OutputFolder>(log.folder, log.file);
  const std::string name = PathText(folder->Path().filename());
  std::string fromTop;
  AppendLinkPath(fromTop, name);
  fromTop += "/";
  EarlierLogPages* earlier = nullptr;
  {
    const std::scoped_lock lock(mutex_);
    if (log.group) earlier = &groups_[*log.group];
  }
  HtmlLogPlace place{
      .stage = &StageOf(log.place),
      .search = &*search_,
      .log = log.index,
      .root = "../",
      .file = ReadableName(name),
      .earlier = earlier,
      .link = "../" + fromTop,
      .goOn = log.stillWanted,
      .written =
          [this, index = log.index, at = log.place + "/"](const HtmlLogSummary& summary,
                                                          SiteFolder&) {
            const std::scoped_lock lock(mutex_);
            ended_[index] = {at, summary};
          },
      .members =
          [this, index = log.index](std::string_view id, PackedDate date, std::string_view row) {
            const std::scoped_lock lock(mutex_);
            members_->Add(index, id, date, row);
          },
      .fromTop = fromTop};
  return std::make_unique<HtmlOutput>(std::move(place), std::move(folder));
}

void HtmlSite::GroupEnded(std::size_t group) {
  const std::scoped_lock lock(mutex_);
  groups_.erase(group);
}

void HtmlSite::LogEnded(std::size_t index, bool written) {
  const std::scoped_lock lock(mutex_);
  if (!written) members_->Drop(index);
  const auto ended = ended_.find(index);
  if (ended == ended_.end()) return;
  // The site's index and search link the logs that have pages, in order.
  if (written && ended->second.summary.messages > 0) {
    logs_.push_back(std::move(ended->second));
    logIndices_.push_back(index);
  }
  ended_.erase(ended);
}

RunEnd HtmlSite::End(bool stopped, const std::function<bool()>& stillWanted) {
  if (top_ != nullptr) {
    // Over an earlier site, only a run that was not stopped replaces it.
    if (logs_.empty() || (waits_ && stopped)) return {};
    std::filesystem::path name = top_->Path().filename();
    if (name.empty()) name = top_->Path().parent_path().filename();
    StagedFolder top(*top_, StageOf(""));
    const SearchIndexWritten search = WriteSearch(top, *top_, logs_, logIndices_);
    WriteSiteFiles(top, logs_, search);
    WriteSiteIndex(top, logs_, PathText(name));
    members_->Write(top);
  } else if (!complete_) {
    return {};
  }
  if (!waits_) return {};
  // A stop until the first page is renamed still leaves the earlier site;
  // once renaming, the site is made whole and the stop only said.
  if (stillWanted && !stillWanted()) return {.stopped = true};
  placing_ = true;
  PutInPlace();
  placed_ = true;
  return {.stopTooLate = stillWanted && !stillWanted()};
}

void HtmlSite::PutInPlace() {
  if (own_) {
    StageOf("").PutInPlace(*own_);
    own_->SyncToDisk();
    return;
  }
  for (const SiteLog& log : logs_) {
    const std::string place = log.place.substr(0, log.place.size() - 1);  // without its "/"
    const OutputFolder folder(*top_, place);
    StageOf(place).PutInPlace(folder);
  }
  StageOf("").PutInPlace(*top_);
}

EarlierOutput HtmlSite::Earlier() const {
  if (!waits_) return EarlierOutput::None;
  if (placed_) return EarlierOutput::Replaced;
  return placing_ ? EarlierOutput::Broken : EarlierOutput::Kept;
}

}  // namespace pelavoro
