// The files a site of pages shares: its style, the search page and its
// script, and for a site of several logs the index that links them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "html/LogView.h"
#include "html/PageFile.h"
#include "html/SearchIndex.h"

namespace pelavoro {

// One log of a site.
struct SiteLog {
  // Its folder in the site, with a "/" at its end, as UTF-8; empty for a
  // log that is the whole site.
  std::string place;
  HtmlLogSummary summary;
};

// Writes style.css, search.js, search.html and the face with its licence
// (kSiteFiles) for the logs of the site, whose search data `search` tells,
// into `folder`, its top.
void WriteSiteFiles(SiteFolder& folder, std::span<const SiteLog> logs,
                    const SearchIndexWritten& search);

// Writes the index.html of a site of several logs: each log with its
// number of messages and its first and last date. `folderName`: the name of
// the site's folder (bytes on Linux).
void WriteSiteIndex(SiteFolder& folder, std::span<const SiteLog> logs, std::string_view folderName);

}  // namespace pelavoro
