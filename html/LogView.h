// A log's messages as the page writers read them: the records collected,
// their threads, the order the threads are shown in, and where the log's
// pages stand in the site. Nothing here changes while pages are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "html/LogRecords.h"
#include "html/Threads.h"

namespace pelavoro {

// What a site's index and search page need to know of a log.
struct HtmlLogSummary {
  // What the log is called (UTF-8): the forum's name where its heading line
  // gives one, else `file`.
  std::string title;
  // Its file's name without the extension, or its place in a site of
  // several logs (UTF-8).
  std::string file;
  std::size_t messages = 0;
  std::size_t threads = 0;
  LogDate first{}, last{};  // the earliest and latest message's date
};

// Beside a log's name that is its forum's, the name of its file (html).
void AppendFileBeside(std::string& out, const HtmlLogSummary& log);

struct LogView {
  const LogRecords& records;
  const ThreadOrder& threads;
  // Threads as the index and the pages' links go: by their first message's
  // date, in log order within one date.
  std::span<const std::uint32_t> shown;
  std::string_view titleHtml;  // records.title as html
  std::string_view root;       // from a page to the site's top: "" or "../"
  // A log of many threads lists each month's threads on a page of its own.
  bool monthPages = false;
  // By message: the page of its thread it is on (0: the first); by thread:
  // its number of pages. Empty: every thread on one page.
  std::span<const std::uint32_t> partOf = {};
  std::span<const std::uint32_t> parts = {};

  std::uint32_t Root(std::size_t at) const { return threads.roots[shown[at]]; }
  std::uint32_t Count(std::uint32_t t) const { return threads.start[t + 1] - threads.start[t]; }
  // Where the log's index lists the thread that `root` starts.
  std::string IndexLinkOf(std::uint32_t root) const;
  std::uint32_t PartOf(std::uint32_t message) const { return partOf.empty() ? 0 : partOf[message]; }
  std::uint32_t PartsOf(std::uint32_t t) const { return parts.empty() ? 1 : parts[t]; }
  // The stem of the page that holds `message` ("01234", "01234_2"), and the
  // page's name.
  std::string PageStemOf(std::uint32_t message) const;
  std::string PageOf(std::uint32_t message) const { return PageStemOf(message) + ".html"; }
};

}  // namespace pelavoro
