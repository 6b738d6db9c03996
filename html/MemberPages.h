// The members' pages of a site: for each member ID, every message of theirs
// in every log of the run by date, with its log, subject and link; and the
// list of members with their counts. The rows wait in a spill at the site's
// top until the run has ended; memory holds a small entry per message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "html/PageFile.h"
#include "html/ShownDates.h"
#include "html/Spill.h"

namespace pelavoro {

class MemberPages {
 public:
  explicit MemberPages(std::unique_ptr<Spill> spill) : spill_(std::move(spill)) {}

  // A message of the log `log` (its number in the run) by `memberId` (the
  // log's bytes), dated `date`: its row (html, inside its <li>).
  void Add(std::size_t log, std::string_view memberId, PackedDate date, std::string_view row);
  // The messages of the log `log` are in no page of the site after all.
  void Drop(std::size_t log) { dropped_.insert(log); }
  // Writes a page per member and the list of members into `folder`, the
  // site's top (a list of none when no message has a member).
  void Write(SiteFolder& folder);

 private:
  struct Entry {
    std::string id;  // short: held in the string itself
    PackedDate date = 0;
    std::uint32_t log = 0;
    std::uint32_t length = 0;
    std::uint64_t at = 0;  // in the spill
  };
  std::unique_ptr<Spill> spill_;
  std::vector<Entry> entries_;
  std::set<std::size_t> dropped_;
};

}  // namespace pelavoro
