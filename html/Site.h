// The files a site of pages shares: its style, the search page and its
// script, and for a site of several logs the index that links them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "html/HtmlOutput.h"
#include "mail/OutputFolder.h"

namespace pelavoro {

// One log of a site.
struct SiteLog {
  // Its folder in the site, with a "/" at its end, as UTF-8; empty for a
  // log that is the whole site.
  std::string place;
  HtmlLogSummary summary;
};

// The files of a site beside its logs' places, which no place may be named.
inline constexpr std::string_view kSiteFiles[] = {"index.html", "search.html", "search.js",
                                                  "style.css"};

// The search pieces' names: "search-0001.js", ...
std::string SearchPieceName(std::size_t number);

// "1997/03/14 18:05", and the machine's form "1997-03-14T18:05+09:00".
std::string ShownDate(const LogDate& date);
std::string MachineDate(const LogDate& date);

// `text` (UTF-8) as a part of a link's path: bytes other than letters,
// digits and "-._~/" as %XX.
void AppendLinkPath(std::string& out, std::string_view text);

// Beside a log's name that is its forum's, the name of its file (html).
void AppendFileBeside(std::string& out, const HtmlLogSummary& log);

// Writes style.css, search.js and search.html for the logs of the site,
// each put where `stage` (that of `folder`) puts the site's files.
void WriteSiteFiles(const OutputFolder& folder, std::span<const SiteLog> logs, SiteStage* stage);

// Writes the index.html of a site of several logs: each log with its
// number of messages and its first and last date. `folder`: the name of the
// site's folder (bytes on Linux).
void WriteSiteIndex(const OutputFolder& folder, std::span<const SiteLog> logs,
                    std::string_view folderName, SiteStage* stage);

}  // namespace pelavoro
