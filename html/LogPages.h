// All the pages of one log, once it is read: its threads ordered, a page
// per thread (its messages given to the site's search), then its index. The steps, in
// order; each is a writer of its own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "html/LogRecords.h"
#include "html/LogView.h"
#include "html/PageFile.h"
#include "html/SearchTexts.h"
#include "html/Spill.h"

namespace pelavoro {

// Where a log's pages go.
struct LogPagesPlace {
  SiteFolder& folder;
  // Where its messages' texts go for the site's search, and its number in
  // the run there.
  SearchTexts& search;
  std::size_t log = 0;
  // From a page to the site's top: "" or "../".
  std::string_view root;
  // The log's file's name, or its place in a site of several logs (UTF-8).
  std::string_view file;
  // A re-run over an earlier site: a stop leaves it as it was, so that the
  // pages written until the stop are not to be put in place.
  bool replacing = false;
  // The pages of the earlier logs of its log id in the run, to which its
  // own are added, linked as `link` + "00001.html"; null: none.
  EarlierLogPages* earlier = nullptr;
  std::string_view link = {};
  // Told each message written that has a member: its member ID (the log's
  // bytes), date and row in the member's page, whose links go from the
  // site's top through `fromTop` ("forum/"; "" for a log that is the site).
  std::function<void(std::string_view memberId, PackedDate date, std::string_view row)> members =
      {};
  std::string_view fromTop = {};
  // A thread larger than a phone loads at once is written in pages of at
  // most this many messages and about this many bytes each.
  std::uint32_t pageMessages = 200;
  std::uint64_t pageBytes = 256 * 1024;
};

struct LogPagesWritten {
  // Asked between pages; a stop ended the writing before the last one.
  bool stopped = false;
  // What the pages written hold; none when nothing of them is to go in
  // place (a stop over an earlier site), or the log has no message.
  std::optional<HtmlLogSummary> summary;
};

// Writes the pages of `records`, whose bytes are in `spill` (read only),
// into `place`. `goOn` is asked before each page but the first; false
// stops there.
LogPagesWritten WriteLogPages(const LogRecords& records, const Spill& spill,
                              const LogPagesPlace& place, const std::function<bool()>& goOn);

}  // namespace pelavoro
