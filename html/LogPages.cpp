#include "html/LogPages.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "html/DatePages.h"
#include "html/HtmlText.h"
#include "html/LogIndex.h"
#include "html/MessageText.h"
#include "html/SiteNames.h"
#include "html/ThreadBytes.h"
#include "html/ThreadPage.h"

namespace pelavoro {
namespace {

// A log with more threads lists each month's threads on a page of its own,
// so that its index stays small enough for a phone.
constexpr std::size_t kThreadsOnIndex = 1500;

// Threads by their first message's date, in log order within one date.
std::vector<std::uint32_t> ShownOrder(const LogRecords& records, const ThreadOrder& threads) {
  std::vector<std::uint32_t> shown(threads.roots.size());
  for (std::uint32_t t = 0; t < shown.size(); ++t) shown[t] = t;
  std::stable_sort(shown.begin(), shown.end(), [&](std::uint32_t a, std::uint32_t b) {
    return records.messages[threads.roots[a]].date < records.messages[threads.roots[b]].date;
  });
  return shown;
}

// What the index says is of the threads written.
HtmlLogSummary SummaryOf(const LogView& log, std::string_view file) {
  HtmlLogSummary summary;
  summary.title = log.records.title;
  summary.file = std::string(file);
  summary.threads = log.shown.size();
  PackedDate first = UINT32_MAX, last = 0;
  for (const std::uint32_t t : log.shown) {
    summary.messages += log.Count(t);
    for (std::uint32_t i = log.threads.start[t]; i < log.threads.start[t + 1]; ++i) {
      first = std::min(first, log.records.messages[log.threads.order[i]].date);
      last = std::max(last, log.records.messages[log.threads.order[i]].date);
    }
  }
  summary.first = UnpackDate(first);
  summary.last = UnpackDate(last);
  return summary;
}

// Where this log's messages stand, for the later logs of its log id.
void AddToEarlier(const LogView& log, EarlierLogPages& earlier, std::string_view link) {
  for (const std::uint32_t t : log.shown) {
    std::uint32_t page = 0, part = UINT32_MAX;
    for (std::uint32_t i = log.threads.start[t]; i < log.threads.start[t + 1]; ++i) {
      const std::uint32_t message = log.threads.order[i];
      if (log.PartOf(message) != part) {
        part = log.PartOf(message);
        page = earlier.AddPage(std::string(link) + log.PageOf(message));
      }
      earlier.Add(log.records.Stem(message), page);
    }
  }
}

// Which page of its thread each message is on, a thread's pages filled in
// reply order up to `place`'s bounds (a text's html reckoned at one and a
// half times its bytes); and each thread's number of pages.
struct Parts {
  std::vector<std::uint32_t> of, count;
};
Parts PartsOf(const LogRecords& records, const ThreadOrder& threads, const LogPagesPlace& place) {
  Parts parts{std::vector<std::uint32_t>(records.messages.size()),
              std::vector<std::uint32_t>(threads.roots.size())};
  for (std::uint32_t t = 0; t < threads.roots.size(); ++t) {
    std::uint32_t part = 0, messages = 0;
    std::uint64_t bytes = 0;
    for (std::uint32_t i = threads.start[t]; i < threads.start[t + 1]; ++i) {
      const MessageRecord& record = records.messages[threads.order[i]];
      const std::uint64_t size = record.headLength + record.textLength * 3 / 2 + 200;
      if (messages > 0 && (messages == place.pageMessages || bytes + size > place.pageBytes)) {
        ++part;
        messages = 0;
        bytes = 0;
      }
      parts.of[threads.order[i]] = part;
      ++messages;
      bytes += size;
    }
    parts.count[t] = part + 1;
  }
  return parts;
}

// Each message's row in its member's page.
void TellMembers(const LogView& log, std::span<const std::uint32_t> messages, const Spill& spill,
                 const LogPagesPlace& place) {
  std::string row, part;
  for (const std::uint32_t message : messages) {
    const MessageRecord& record = log.records.messages[message];
    if (record.memberLength == 0) continue;
    row.clear();
    AppendTime(row, record.date);
    row += " <span class=\"log\">";
    row += log.titleHtml;
    row += "</span> <a href=\"";
    row += place.fromTop;
    row += log.PageOf(message);
    row += "#m";
    row += log.records.Stem(message);
    row += "\">";
    part.resize(record.rowLength);
    spill.Read(record.RowAt(), part.data(), part.size());
    row += part;
    place.members(log.records.MemberId(message), record.date, row);
  }
}

}  // namespace

LogPagesWritten WriteLogPages(const LogRecords& records, const Spill& spill,
                              const LogPagesPlace& place, const std::function<bool()>& goOn) {
  LogPagesWritten written;
  if (records.messages.empty()) return written;
  std::string titleHtml;
  AppendEscapedHtml(titleHtml, records.title);
  std::vector<std::uint32_t> answers(records.messages.size());
  for (std::size_t i = 0; i < answers.size(); ++i) answers[i] = records.messages[i].answers;
  const ThreadOrder threads = OrderThreads(answers);
  std::vector<std::uint32_t> shown = ShownOrder(records, threads);
  const Parts parts = PartsOf(records, threads, place);
  LogView log{.records = records,
              .threads = threads,
              .shown = shown,
              .titleHtml = titleHtml,
              .root = place.root,
              .monthPages = shown.size() > kThreadsOnIndex,
              .partOf = parts.of,
              .parts = parts.count};

  ThreadBytes bytes(spill);
  MessageText text;
  std::size_t pages = 0;
  while (pages < shown.size()) {
    if (!WriteThreadPage(log, pages++, {bytes, text, place.search, place.log, place.folder},
                         goOn)) {
      break;
    }
  }
  written.stopped = pages < shown.size();
  // Nothing of this run goes in place: the earlier site stays.
  if (written.stopped && place.replacing) return written;
  log.shown = std::span(shown).first(pages);
  written.summary = SummaryOf(log, place.file);
  WriteLogIndex(log, *written.summary, place.folder);
  const std::vector<std::uint32_t> byDate = MessagesByDate(log);
  WriteDatePages(log, byDate, spill, place.folder);
  if (place.members) TellMembers(log, byDate, spill, place);
  if (place.earlier != nullptr) AddToEarlier(log, *place.earlier, place.link);
  return written;
}

}  // namespace pelavoro
