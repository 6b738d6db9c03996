// What a run asks of an output form, chosen once for the run by its form:
// the writer of each log's messages, and whatever the form keeps across
// its logs and puts in place at the run's end (a site's index, a re-run's
// pages waiting under hidden names). The run itself knows no form.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "file/FileHandle.h"
#include "messages/MessageOutput.h"

namespace pelavoro {

// One log as the run hands it to its form.
struct LogToWrite {
  std::filesystem::path path;
  // The log itself: never written, whatever its name in the output.
  std::optional<FileIdentity> file;
  // Where its messages go: the output folder, or its place in it.
  std::filesystem::path folder;
  // Tells its message ids from another log's; escaped.
  std::string id;
  // Names its mbox file.
  std::filesystem::path mboxStem;
  // In a run over many logs: its place in the output folder (UTF-8) and its
  // number among the run's logs; empty: a log alone.
  std::string place;
  std::size_t index = 0;
  // The logs of one log id in a run over many, given one after the other,
  // share a number; none: a log of an id of its own.
  std::optional<std::size_t> group;
  // Whether the run is still wanted, asked without reading; false: stopped.
  std::function<bool()> stillWanted;
  // The run holds the lock of the folder above `folder` too.
  bool folderAboveHeld = false;
};

// How the end of a run went that puts its output in place at its end.
struct RunEnd {
  // A stop came before anything went in place: the earlier output stays.
  bool stopped = false;
  // A stop came once it was going in place, and was not acted on.
  bool stopTooLate = false;
};

// What became of an earlier output a run was to replace.
enum class EarlierOutput {
  None,      // there was none: the run wrote in place as it went
  Kept,      // nothing of the run went in place: as it was
  Replaced,  // the run's output took its place, whole
  Broken,    // a failure came while the run's output went in place
};

class OutputRun {
 public:
  virtual ~OutputRun() = default;
  // The writer of `log`'s messages; it lives until the log's run has ended.
  virtual std::unique_ptr<MessageOutput> OutputFor(const LogToWrite& log) = 0;
  // Every log of `group` has been written.
  virtual void GroupEnded(std::size_t group) { (void)group; }
  // The log `index` has ended, in the logs' order; `written`: with its
  // messages written (all, or those before a stop), which the output of
  // the run then shows.
  virtual void LogEnded(std::size_t index, bool written) {
    (void)index;
    (void)written;
  }
  // Ends the run once its logs have: writes what is the whole run's and
  // puts what waits in place. `stopped`: a log was stopped. `stillWanted`
  // is asked until the first file goes in place.
  virtual RunEnd End(bool stopped, const std::function<bool()>& stillWanted) {
    (void)stopped;
    (void)stillWanted;
    return {};
  }
  virtual EarlierOutput Earlier() const { return EarlierOutput::None; }
};

}  // namespace pelavoro
