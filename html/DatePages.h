// Every message of a log by date: for each month a page of its messages by
// date and time, replies as much as the threads' first messages, each with
// its subject, name and link; a late reply to an old thread is found under
// its own month.
#pragma once

#include <cstdint>
#include <span>

#include "html/LogView.h"
#include "html/PageFile.h"
#include "html/Spill.h"

namespace pelavoro {

// The messages of the threads `log` shows, in date order (ties in log order).
std::vector<std::uint32_t> MessagesByDate(const LogView& log);

// Writes the pages "dates-1997-03.html"... of `byDate` (MessagesByDate),
// whose rows are in `spill`, into `folder`.
void WriteDatePages(const LogView& log, std::span<const std::uint32_t> byDate, const Spill& spill,
                    SiteFolder& folder);

}  // namespace pelavoro
