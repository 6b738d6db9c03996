// The small writer of the pages: a file written whole under a hidden name
// and renamed into place, and the start and end every page shares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mail/MessageWriter.h"
#include "mail/OutputFolder.h"

namespace pelavoro {

// A file of the site, written whole or not at all: its bytes go to a
// hidden name beside it, which Commit renames to `name` (replacing the file
// of an earlier run); a file never committed is removed.
class PageFile {
 public:
  PageFile(const OutputFolder& folder, std::string name);
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  void Write(std::string_view bytes) {
    writer_.Write(bytes);
    written_ += bytes.size();
  }
  std::uint64_t Written() const { return written_; }
  void Commit();

 private:
  const OutputFolder& folder_;
  const std::string name_;
  const std::string temporary_;
  MessageWriter writer_;
  std::uint64_t written_ = 0;
};

// What a page's start says; texts are html already (escaped).
struct PageHead {
  std::string_view title;
  // From this page to the site's top folder: "" or "../".
  std::string_view root;
  // The log's own index, for the link back to it; empty: none.
  std::string_view logIndex = {};
};

// The document's start up to and with the opening of <main>.
void AppendPageStart(std::string& out, const PageHead& head);
// The closing of <main>, what follows it (html), and the document's end.
void AppendPageEnd(std::string& out, std::string_view afterMain = {});

}  // namespace pelavoro
