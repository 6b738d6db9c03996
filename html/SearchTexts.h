// What the search page searches, of every log of a site: each message's
// page, subject, name, member ID, date and text, gathered as its page is
// written (by the run's workers at once) into a spill beside the site, and
// read back by date once the logs are written, for the search pieces and
// their index (SearchIndex).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "html/ShownDates.h"
#include "html/Spill.h"

namespace pelavoro {

// One message as the search knows it; the texts UTF-8.
struct SearchEntry {
  std::string_view page;  // the page it is on: "01234.html"
  std::string_view stem;  // "01234", "01234-2": its id on the page is "m" + stem
  std::string_view subject;
  std::string_view name;
  std::string_view memberId;
  std::string_view text;  // what of its text is searched
  PackedDate date = 0;
};

// A message read back: its entry, whose texts are in `bytes`, and its log.
struct StoredSearchEntry {
  SearchEntry entry;
  std::size_t log = 0;
  std::string bytes;
};

class SearchTexts {
 public:
  explicit SearchTexts(Spill& spill) : spill_(spill) {}
  SearchTexts(const SearchTexts&) = delete;
  SearchTexts& operator=(const SearchTexts&) = delete;

  // Adds a message of the log `log` (its number in the run); from any
  // thread.
  void Add(std::size_t log, const SearchEntry& entry);

  // Once every log is written: the messages of the logs that are in the
  // site (`siteLog[log]`, their place among the site's logs; kNoSiteLog for
  // one that is not), by date; within a date in the site's order of logs and
  // then as they came.
  static constexpr std::size_t kNoSiteLog = SIZE_MAX;
  std::vector<std::uint32_t> ByDate(const std::vector<std::size_t>& siteLog);
  // Reads the message `message` (a number ByDate gave) back.
  void Read(std::uint32_t message, StoredSearchEntry& into) const;

 private:
  // Twelve bytes, for the memory a message costs: where in the spill (40
  // bits) and the log (24 bits).
  struct Stored {
    PackedDate date;
    std::uint32_t atLow;
    std::uint32_t atHighAndLog;
    std::uint64_t At() const {
      return (static_cast<std::uint64_t>(atHighAndLog & 0xFF) << 32) | atLow;
    }
    std::uint32_t Log() const { return atHighAndLog >> 8; }
  };

  Spill& spill_;
  std::mutex mutex_;
  std::deque<Stored> stored_;  // in blocks: no copy of them all as they grow
  std::string record_;         // the one being added, under the lock
};

}  // namespace pelavoro
