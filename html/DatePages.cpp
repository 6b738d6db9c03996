/*
 * Flattens the shown threads into one list of message numbers, sorts it by date, and cuts that
 * list into months, one page each. The list from MessagesByDate is what WriteDatePages expects,
 * since it finds months only by comparing neighbours. Each page goes out in pieces, a row at a
 * time from the spill, so memory never holds a whole month's html. An empty list gives no pages.
 */
#include "html/DatePages.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "html/PageFrame.h"
#include "html/ShownDates.h"
#include "html/SiteNames.h"
#include "text/ByteString.h"

namespace pelavoro {

std::vector<std::uint32_t> MessagesByDate(const LogView& log) {
  std::vector<std::uint32_t> messages;
  // Thread t owns order[start[t]] up to but not including order[start[t + 1]], so `start` needs an
  // entry past the last thread.
  for (const std::uint32_t t : log.shown) {
    for (std::uint32_t i = log.threads.start[t]; i < log.threads.start[t + 1]; ++i) {
      messages.push_back(log.threads.order[i]);
    }
  }
  // The message number breaks ties, so equal dates come out the same way each run though std::sort
  // is not stable.
  std::sort(messages.begin(), messages.end(), [&](std::uint32_t a, std::uint32_t b) {
    const PackedDate da = log.records.messages[a].date, db = log.records.messages[b].date;
    return da != db ? da < db : a < b;
  });
  return messages;
}

void WriteDatePages(const LogView& log, std::span<const std::uint32_t> byDate, const Spill& spill,
                    SiteFolder& folder) {
  const LogRecords& records = log.records;
  // The months, each as the run of messages it holds.
  std::vector<std::pair<std::size_t, std::size_t>> months;
  // Runs are half-open: two messages in March and one in April give (0, 2) and (2, 3). Unsorted
  // input would split a month into two runs with the same page name.
  for (std::size_t at = 0; at < byDate.size(); ++at) {
    const PackedDate date = records.messages[byDate[at]].date;
    if (months.empty() ||
        MonthOf(records.messages[byDate[months.back().first]].date) != MonthOf(date)) {
      months.emplace_back(at, at);
    }
    months.back().second = at + 1;
  }
  const auto monthOf = [&](std::size_t m) {
    return records.messages[byDate[months[m].first]].date;
  };
  std::string out, row;
  for (std::size_t m = 0; m < months.size(); ++m) {
    const std::string title = MonthTitle(monthOf(m)) + "の全メッセージ";
    const std::unique_ptr<SiteFile> page = folder.Create(DatesPageName(MonthName(monthOf(m))));
    out.clear();
    AppendPageStart(out, {.title = title + " - " + std::string(log.titleHtml),
                          .root = log.root,
                          .logIndex = kIndexPage});
    out += "<h1>" + title + "</h1>\n<p class=\"summary\">";
    out += DecimalText(static_cast<std::int64_t>(months[m].second - months[m].first));
    out += " 件のメッセージ（日付順）</p>\n<ol class=\"dates\">\n";
    page->Write(out);
    for (std::size_t at = months[m].first; at < months[m].second; ++at) {
      const std::uint32_t message = byDate[at];
      const MessageRecord& record = records.messages[message];
      out.clear();
      out += "<li>";
      AppendTime(out, record.date);
      out += " <a href=\"";
      out += log.PageOf(message);
      out += "#m";
      out += records.Stem(message);
      out += "\">";
      // The read fills exactly the row's size, so it is set first. The row is appended unescaped
      // and must already be html.
      row.resize(record.rowLength);
      spill.Read(record.RowAt(), row.data(), row.size());
      out += row;
      out += "</li>\n";
      page->Write(out);
    }
    std::string pager = "<nav class=\"pager\" aria-label=\"前後の月\">";
    const auto link = [&](std::size_t other, std::string_view rel) {
      pager += "<a rel=\"";
      pager += rel;
      pager += "\" href=\"" + DatesPageName(MonthName(monthOf(other))) + "\">";
      pager +=
          rel == "prev" ? "← " + MonthTitle(monthOf(other)) : MonthTitle(monthOf(other)) + " →";
      pager += "</a>";
    };
    // The next month's page is not written yet, but its name needs only its date. A single month
    // leaves the nav empty.
    if (m > 0) link(m - 1, "prev");
    if (m + 1 < months.size()) link(m + 1, "next");
    pager += "</nav>\n";
    out.clear();
    out += "</ol>\n";
    AppendPageEnd(out, pager);
    page->Write(out);
    folder.Put(*page);
  }
}

}  // namespace pelavoro
