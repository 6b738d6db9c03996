// A log's index: its threads by month, on the index itself or, for a log of
// many threads, a page per month that the index links.
#pragma once

#include "html/LogView.h"
#include "html/PageFile.h"

namespace pelavoro {

// Writes index.html (and the month pages) of the threads of `log`, which
// `summary` sums up, into `folder`.
void WriteLogIndex(const LogView& log, const HtmlLogSummary& summary, SiteFolder& folder);

}  // namespace pelavoro
