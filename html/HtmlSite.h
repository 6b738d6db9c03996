// The run of the html form: a site of pages, of one log or of the logs of a
// run over many. It makes each log's HtmlOutput and decides where its pages
// go; it owns the site's stages, so that a re-run over an earlier site
// leaves that site as it was until the whole run has ended, and at the end
// writes the site's own files and puts the new site in place.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "html/LogRecords.h"
#include "html/MemberPages.h"
#include "html/SearchIndex.h"
#include "html/SearchTexts.h"
#include "html/SitePages.h"
#include "html/SiteStage.h"
#include "mail/OutputFolder.h"
#include "messages/OutputRun.h"

namespace pelavoro {

class HtmlSite : public OutputRun {
 public:
  // A site that is one log, in the log's output folder: its index is the
  // site's index.html, the style, the search page and its script beside
  // it. The site holds the folder's lock and puts it on the disk.
  HtmlSite() = default;
  // The site of a run over many logs in `top` (whose lock the run holds),
  // each log in its place, all looked at now: a file of the user's with the
  // name of one of the site's fails (FileAction::NotOurFile) before
  // anything is written.
  HtmlSite(const OutputFolder& top, std::span<const std::string> places);
  ~HtmlSite() override;
  HtmlSite(const HtmlSite&) = delete;
  HtmlSite& operator=(const HtmlSite&) = delete;

  std::unique_ptr<MessageOutput> OutputFor(const LogToWrite& log) override;
  void GroupEnded(std::size_t group) override;
  void LogEnded(std::size_t index, bool written) override;
  RunEnd End(bool stopped, const std::function<bool()>& stillWanted) override;
  EarlierOutput Earlier() const override;

 private:
  std::unique_ptr<MessageOutput> OutputOfTheSite(const LogToWrite& log);
  std::unique_ptr<MessageOutput> OutputOfAPlace(const LogToWrite& log);
  // Puts what waits in place: every place's, then the top's.
  void PutInPlace();
  SiteStage& StageOf(const std::string& place) { return stages_.at(place); }
  // Begins the search texts in `folder`, the site's top.
  void BeginSearch(const OutputFolder& folder);
  // Writes the search data of `logs` (the site's logs; `indices`, their
  // numbers in the run) into `staged`, on the disk in `folder`.
  SearchIndexWritten WriteSearch(SiteFolder& staged, const OutputFolder& folder,
                                 std::span<const SiteLog> logs,
                                 std::span<const std::size_t> indices);

  // A site of one log: its folder, lock and stage, made with its output.
  std::optional<OutputFolder> own_;
  std::optional<FolderLock> lock_;
  // The members' pages of every log, at the site's top.
  std::optional<MemberPages> members_;
  // The top folder of a site of many logs; null for one of one log.
  const OutputFolder* top_ = nullptr;
  // By place ("" for the top or the site of one log).
  std::map<std::string, SiteStage> stages_;
  std::set<std::string> newPlaces_;  // not there before the run
  bool waits_ = false, complete_ = false, placing_ = false, placed_ = false;
  // The logs' outputs tell what their pages hold as they end, from the
  // run's workers at once; the logs go into the site in the logs' order.
  std::mutex mutex_;
  std::map<std::size_t, SiteLog> ended_;
  std::vector<SiteLog> logs_;
  std::vector<std::size_t> logIndices_;  // of logs_, in the run
  // Every log's messages for the site's search, spilled beside its top.
  std::optional<FileSpill> searchSpill_;
  std::optional<SearchTexts> search_;
  std::map<std::size_t, EarlierLogPages> groups_;
};

}  // namespace pelavoro
