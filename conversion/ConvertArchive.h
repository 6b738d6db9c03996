// A run over many logs: logs and folders of logs converted one after the
// other into one output folder, each log's messages in a place of their own
// (eml: a folder per log; mbox: a file per log; Maildir: one for all).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion/ArchivePlan.h"
#include "conversion/ConvertLogFile.h"

namespace pelavoro {

struct ArchiveProgress {
  std::size_t logsDone = 0;
  std::size_t logs = 0;
  std::size_t messages = 0;  // written by the logs done
  std::uint64_t bytesRead = 0;
  std::uint64_t bytes = 0;  // of all logs
};

// One log's outcome.
struct LogOutcome {
  std::filesystem::path log;
  ConversionResult result;
};

struct ArchiveRequest {
  // Logs, and folders whose every file (in name order) is taken for one.
  std::vector<std::filesystem::path> inputs;
  // Where every log's messages go and in which form: each log in a place of
  // its own in `output.folder`.
  OutputChoice output{};
  // Names the messages of every log, escaped; empty: each log's file name.
  std::string logId{};
  InputEncoding inputEncoding = InputEncoding::Auto;
  // Asked between reads; false stops the run, leaving whole files only.
  std::function<bool(const ArchiveProgress&)> progress{};
  // Told of each log's outcome, in the logs' order (not of files skipped),
  // and of each failure that is no log's (a folder that cannot be listed,
  // the output folder), as it comes.
  std::function<void(const LogOutcome&)> logDone{};
  // Logs converted at once (the cores to use); what is written is the same
  // with any number. The callbacks are called one at a time.
  std::size_t workers = 1;
};

struct ArchiveSummary {
  // Logs tried: named, or found and not skipped; after a stop, every log
  // given, those not started too.
  std::size_t logs = 0;
  std::size_t converted = 0;
  std::size_t messages = 0;
  // Messages named "-k" because another log of their log id had their
  // number for another message, and messages another log had whole.
  std::size_t ownIds = 0;
  std::size_t repeated = 0;
  // Files found in a folder that are no log or no plain file; not a failure.
  std::vector<SkippedFile> skipped;
  // The logs that failed, with why; a folder that cannot be read, and the
  // output folder, too.
  std::vector<LogOutcome> failed;
  bool cancelled = false;
  // Html: the run was to replace an earlier site of pages and put none of
  // its own in place (stopped or failed): the earlier site is as it was.
  bool earlierKept = false;
  // Html over an earlier site: a stop came after the new site began to go
  // in place, and was not acted on, so that the site stays whole.
  bool stopTooLate = false;
  // A file of the user's has the name of one the run writes (`failed`
  // says which): the run refused before writing, and converted no log.
  bool usersFileInTheWay = false;
  // The run did not start: the output folder is an input folder.
  std::optional<IoFailure> refused;
  std::filesystem::path outputFolder;
  // The logs and folders named, as given.
  std::vector<std::filesystem::path> inputs;
  MailFormat format = MailFormat::Eml;
  MailEncoding encoding = MailEncoding::ShiftJis;
};

// Whether `inputs` is a single log named on its own, which is converted as
// one run always was: its messages straight into the output folder.
bool IsSingleLog(const std::vector<std::filesystem::path>& inputs);

ArchiveSummary ConvertArchive(const ArchiveRequest& request);

}  // namespace pelavoro
