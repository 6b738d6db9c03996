// The page of one thread: its messages in reply order, each with its
// replies, and the way to the threads before and after it.
#pragma once

#include <cstddef>
#include <functional>

#include "html/LogView.h"
#include "html/MessageText.h"
#include "html/PageFile.h"
#include "html/SearchTexts.h"
#include "html/ThreadBytes.h"

namespace pelavoro {

// What writing a thread's page takes besides the log: the spill read back,
// the text writer, the site's search texts and the log's number there, and
// the folder the page goes to.
struct ThreadPageParts {
  ThreadBytes& bytes;
  MessageText& text;
  SearchTexts& search;
  std::size_t log;
  SiteFolder& folder;
};

// Writes the page of the thread shown at `at` and gives its messages to
// the search. `goOn` is asked before the page links the next one; false (a
// stop) makes it the last page. Whether a next page follows.
bool WriteThreadPage(const LogView& log, std::size_t at, ThreadPageParts parts,
                     const std::function<bool()>& goOn);

}  // namespace pelavoro
