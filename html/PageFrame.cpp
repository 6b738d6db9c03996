/*
 * Appends the HTML that surrounds a page's content to the caller's string. The start leaves the
 * main element open, the caller adds the content, then the end closes it, so the order of calls
 * matters.
 */
#include "html/PageFrame.h"

#include "html/SiteNames.h"

namespace pelavoro {

void AppendPageStart(std::string& out, const PageHead& head) {
  out += kPageStart;
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += head.title;
  out += "</title>\n<link rel=\"stylesheet\" href=\"";
  // With root "../" the link climbs one folder first; with "" it stays relative to the page's own
  // folder.
  out += head.root;
  out += kStyleSheet;
  out += "\">\n</head>\n<body>\n<header class=\"site\">\n<nav aria-label=\"サイト\"><a href=\"";
  out += head.root;
  out += kIndexPage;
  out += "\">トップ</a>";
  // In a site that is one log the log's index is the top: one link to it.
  if (!head.logIndex.empty() && head.logIndex != std::string(head.root) + std::string(kIndexPage)) {
    out += " <a href=\"";
    // Goes in without root, so it must already be relative to this page.
    out += head.logIndex;
    out += "\">一覧</a>";
  }
  out += " <a href=\"";
  out += head.root;
  out += kSearchPage;
  out += "\">検索</a> <a href=\"";
  out += head.root;
  out += kMembersPage;
  out += "\">メンバー</a></nav>\n</header>\n<main id=\"main\">\n";
}

void AppendPageEnd(std::string& out, std::string_view afterMain) {
  out += "</main>\n";
  // Lands outside main but still inside body, unescaped; the default empty view adds nothing.
  out += afterMain;
  out += "</body>\n</html>\n";
}

}  // namespace pelavoro
