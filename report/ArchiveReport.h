// What a run over many logs says: the summary the desktop program's box
// shows and pelavoro-convert prints, each failed log's line, the exit status.
#pragma once

#include <string>

#include "conversion/ConvertArchive.h"
#include "report/RunReport.h"

namespace pelavoro {

// "logs/a.log: cannot open ...: Permission denied", in `language`; for a
// log stopped part way, "logs/a.log: stopped, 3 whole messages kept".
std::string LogFailureLine(const LogOutcome& outcome, Language language);

// "skipped, not a log: notes/readme.txt", in `language`.
std::string SkippedLine(const SkippedFile& file, Language language);

// The summary as `message`, in Japanese as a one-log run's message is; the
// failed logs, one line each, then the skipped files, as `reason`, in
// `language`. The exit status is 0 when every log tried converted, else the
// first failure's.
RunReport ArchiveReportOf(const ArchiveSummary& summary, Language language);

}  // namespace pelavoro
