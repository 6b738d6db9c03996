/*
 * Packs each message's texts into one record, appends it to a spill and keeps only a small fixed
 * entry in memory to find it again. Add may run on several threads; its lock keeps the spill and
 * the list of entries in step. ByDate ends the writing and gives message numbers in order, and
 * Read fetches a message back by such a number.
 */
#include "html/SearchTexts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "file/FileFailure.h"

namespace pelavoro {
namespace {

// A message in the spill: the lengths of its texts (four bytes each, in the
// order of kFields), then the texts.
constexpr std::size_t kFields = 6;
using Lengths = std::array<std::uint32_t, kFields>;

}  // namespace

void SearchTexts::Add(std::size_t log, const SearchEntry& entry) {
  const std::array<std::string_view, kFields> fields = {entry.page, entry.stem,     entry.subject,
                                                        entry.name, entry.memberId, entry.text};
  const std::scoped_lock lock(mutex_);
  Lengths lengths{};
  record_.clear();
  // Room for the lengths, which the memcpy below fills in once the texts stand behind it.
  record_.resize(sizeof lengths);
  for (std::size_t i = 0; i < kFields; ++i) {
    lengths[i] = static_cast<std::uint32_t>(fields[i].size());
    record_ += fields[i];
  }
  std::memcpy(record_.data(), lengths.data(), sizeof lengths);
  const std::uint64_t at = spill_.Written();
  // A place of more than 40 bits or a log of more than 24 would not fit the packed entry.
  if (at >> 40 != 0 || log >> 24 != 0) ThrowIoFailure(FileAction::Write, "search spill", EFBIG);
  // For `at` 0x123456789 and log 5 the two words are 0x23456789 and 0x501.
  stored_.push_back({entry.date, static_cast<std::uint32_t>(at),
                     static_cast<std::uint32_t>(at >> 32) | static_cast<std::uint32_t>(log << 8)});
  spill_.Write(record_);
}

std::vector<std::uint32_t> SearchTexts::ByDate(const std::vector<std::size_t>& siteLog) {
  spill_.EndWriting();
  const auto siteLogOf = [&](std::uint32_t message) {
    const std::uint32_t log = stored_[message].Log();
    return log < siteLog.size() ? siteLog[log] : kNoSiteLog;
  };
  std::vector<std::uint32_t> order;
  for (std::uint32_t message = 0; message < stored_.size(); ++message) {
    if (siteLogOf(message) != kNoSiteLog) order.push_back(message);
  }
  // The message number as the last key settles every tie, since std::sort does not keep equal
  // elements in their order.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const PackedDate dateA = stored_[a].date, dateB = stored_[b].date;
    if (dateA != dateB) return dateA < dateB;
    const std::size_t logA = siteLogOf(a), logB = siteLogOf(b);
    return logA != logB ? logA < logB : a < b;
  });
  return order;
}

void SearchTexts::Read(std::uint32_t message, StoredSearchEntry& into) const {
  const Stored& stored = stored_[message];
  // No total length is stored: records lie back to back in the order of stored_, so one ends where
  // the next starts.
  const std::uint64_t end =
      message + 1 < stored_.size() ? stored_[message + 1].At() : spill_.Written();
  into.bytes.resize(static_cast<std::size_t>(end - stored.At()));
  spill_.Read(stored.At(), into.bytes.data(), into.bytes.size());
  Lengths lengths{};
  if (into.bytes.size() < sizeof lengths) ThrowIoFailure(FileAction::Read, "search spill", 0);
  std::memcpy(lengths.data(), into.bytes.data(), sizeof lengths);
  std::array<std::string_view, kFields> fields;
  std::size_t at = sizeof lengths;
  for (std::size_t i = 0; i < kFields; ++i) {
    // `at` never passes the size, so the subtraction cannot wrap.
    if (lengths[i] > into.bytes.size() - at) ThrowIoFailure(FileAction::Read, "search spill", 0);
    fields[i] = std::string_view(into.bytes).substr(at, lengths[i]);
    at += lengths[i];
  }
  // These views point into into.bytes and hold only until it changes.
  into.entry = {.page = fields[0],
                .stem = fields[1],
                .subject = fields[2],
                .name = fields[3],
                .memberId = fields[4],
                .text = fields[5],
                .date = stored.date};
  into.log = stored.Log();
}

}  // namespace pelavoro
