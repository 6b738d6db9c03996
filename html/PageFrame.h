// The start and end every page of a site shares.
#pragma once

#include <string>
#include <string_view>

namespace pelavoro {

// What a page's start says; texts are html already (escaped).
struct PageHead {
  std::string_view title;
  // From this page to the site's top folder: "" or "../".
  std::string_view root;
  // The log's own index (or a thread's place in it), for the link back to
  // it; empty, or the site's index itself: none.
  std::string_view logIndex = {};
};

// The document's start up to and with the opening of <main>.
void AppendPageStart(std::string& out, const PageHead& head);
// The closing of <main>, what follows it (html), and the document's end.
void AppendPageEnd(std::string& out, std::string_view afterMain = {});

}  // namespace pelavoro
