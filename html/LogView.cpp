/*
 * Turns a message or a thread's root into the page name and anchor that links use, and writes a
 * log's file name beside its title.
 */
#include "html/LogView.h"

#include "html/HtmlText.h"
#include "html/SiteNames.h"

namespace pelavoro {

void AppendFileBeside(std::string& out, const HtmlLogSummary& log) {
  if (log.title == log.file) return;
  out += " <span class=\"file\">";
  AppendEscapedHtml(out, log.file);
  out += "</span>";
}

std::string LogView::PageStemOf(std::uint32_t message) const {
  // Pages are named after the thread's root, so a reply takes its root's stem.
  return ThreadPartStem(records.Stem(records.messages[message].root), PartOf(message));
}

std::string LogView::IndexLinkOf(std::uint32_t root) const {
  const std::string page =
      monthPages ? MonthPageName(MonthName(records.messages[root].date)) : std::string(kIndexPage);
  return page + "#t" + std::string(records.Stem(root));
}

}  // namespace pelavoro
