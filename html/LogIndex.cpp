/*
 * Builds the html of a log's index from the threads in log.shown, which the caller has sorted by
 * their first message's date. Neighbouring threads of the same month are joined into runs, and
 * these drive both the list of months at the top and the thread lists. With log.monthPages set,
 * each list goes to a page of its own, written at once; otherwise it becomes a section of the
 * index. The index itself is gathered in one string and written after the loop over the months.
 */
#include "html/LogIndex.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "html/PageFrame.h"
#include "html/ShownDates.h"
#include "html/SiteNames.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

// `shown` holds thread numbers, not message indexes, so each goes through threads.roots first.
// Subject and name are kept only for a thread's first message, already as escaped html, so they go
// in as they are.
void AppendThreadList(std::string& out, const LogView& log, std::span<const std::uint32_t> shown) {
  const LogRecords& records = log.records;
  out += "<ul class=\"threads\">\n";
  for (const std::uint32_t t : shown) {
    const std::uint32_t root = log.threads.roots[t];
    out += "<li id=\"t";
    out += records.Stem(root);
    out += "\"><a href=\"";
    out += ThreadPageName(records.Stem(root));
    out += "\">";
    out += records.Subject(root);
    out += "</a> <span class=\"by\">";
    out += records.Name(root);
    out += "</span> ";
    AppendTime(out, records.messages[root].date);
    out += " <span class=\"count\">";
    out += DecimalText(log.Count(t));
    out += " 件</span></li>\n";
  }
  out += "</ul>\n";
}

void WriteWhole(SiteFolder& folder, std::string name, std::string_view bytes) {
  const std::unique_ptr<SiteFile> page = folder.Create(std::move(name));
  page->Write(bytes);
  folder.Put(*page);
}

}  // namespace

void WriteLogIndex(const LogView& log, const HtmlLogSummary& summary, SiteFolder& folder) {
  // The months, each as the run of threads it holds.
  std::vector<std::pair<std::size_t, std::size_t>> months;
  // `at` is a place in log.shown, not a thread number.
  const auto dateAt = [&](std::size_t at) { return log.records.messages[log.Root(at)].date; };
  for (std::size_t at = 0; at < log.shown.size(); ++at) {
    // A run is a half-open range of places in log.shown: threads of May, May and June give (0, 2)
    // and (2, 3). Only the latest run is compared, so the threads must come in date order;
    // otherwise a month would get two runs and its page name would be used twice.
    if (months.empty() || MonthOf(dateAt(months.back().first)) != MonthOf(dateAt(at))) {
      months.emplace_back(at, at);
    }
    months.back().second = at + 1;
  }
  const auto dateOfRun = [&](const std::pair<std::size_t, std::size_t>& run) {
    return dateAt(run.first);
  };

  std::string out;
  AppendPageStart(out, {.title = log.titleHtml, .root = log.root});
  out += "<h1>";
  out += log.titleHtml;
  AppendFileBeside(out, summary);
  out += "</h1>\n<p class=\"summary\">";
  out += DecimalText(static_cast<std::int64_t>(summary.messages));
  out += " 件のメッセージ、";
  out += DecimalText(static_cast<std::int64_t>(summary.threads));
  out += " スレッド（";
  out += ShownDay(summary.first);
  out += "〜";
  // The latest date of any message, replies included, so it can lie after the last month listed,
  // as months go by first messages.
  out += ShownDay(summary.last);
  out += "）</p>\n<nav aria-label=\"月\"><ul class=\"months\">\n";
  for (const auto& run : months) {
    const std::string name = MonthName(dateOfRun(run));
    out += "<li><a href=\"";
    // The "#y" form must match the id of the month's section written below.
    out += log.monthPages ? MonthPageName(name) : "#y" + name;
    out += "\">";
    out += MonthTitle(dateOfRun(run));
    out += "</a> <span class=\"count\">";
    out += DecimalText(static_cast<std::int64_t>(run.second - run.first));
    // Every message of the month by date, late replies to older threads too.
    out += " スレッド</span> <a href=\"";
    out += DatesPageName(name);
    out += "\">日付順</a></li>\n";
  }
  out += "</ul></nav>\n";
  for (std::size_t m = 0; m < months.size(); ++m) {
    const auto& run = months[m];
    const std::string name = MonthName(dateOfRun(run));
    const std::string title = MonthTitle(dateOfRun(run));
    const std::span<const std::uint32_t> threads =
        log.shown.subspan(run.first, run.second - run.first);
    if (log.monthPages) {
      std::string month;
      AppendPageStart(month, {.title = title + " - " + std::string(log.titleHtml),
                              .root = log.root,
                              .logIndex = kIndexPage});
      month += "<h1>" + title + "</h1>\n";
      AppendThreadList(month, log, threads);
      // The months before and after, so that a reader goes on without the
      // list of months.
      std::string pager = "<nav class=\"pager\" aria-label=\"前後の月\">";
      const auto link = [&](std::size_t other, std::string_view rel) {
        pager += "<a rel=\"";
        pager += rel;
        pager += "\" href=\"" + MonthPageName(MonthName(dateOfRun(months[other]))) + "\">";
        pager += rel == "prev" ? "← " + MonthTitle(dateOfRun(months[other]))
                               : MonthTitle(dateOfRun(months[other])) + " →";
        pager += "</a>";
      };
      // The first month has no earlier neighbour and the last no later one; these checks keep
      // `link` within `months`.
      if (m > 0) link(m - 1, "prev");
      if (m + 1 < months.size()) link(m + 1, "next");
      pager += "</nav>\n";
      AppendPageEnd(month, pager);
      WriteWhole(folder, MonthPageName(name), month);
      // The index has only the link to this month, without a section.
      continue;
    }
    out += "<section aria-labelledby=\"y" + name + "\">\n<h2 id=\"y" + name + "\">" + title +
           "</h2>\n";
    AppendThreadList(out, log, threads);
    out += "</section>\n";
  }
  AppendPageEnd(out);
  WriteWhole(folder, std::string(kIndexPage), out);
}

}  // namespace pelavoro
