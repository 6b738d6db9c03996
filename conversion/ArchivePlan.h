// What a run over many logs will do, decided before anything is written:
// the logs found, the folders that could not be listed, the files passed
// over, each log's place in the output folder and the logs of each log id. It
// depends only on what a FileTree shows, so that hostile trees can be
// tried from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "conversion/ConvertLogFile.h"

namespace pelavoro {

// What a name in a folder is. Link: a link seen as itself (not followed),
// and in a folder's listing a link to a folder, which is never entered.
enum class EntryType { Missing, File, Folder, Link, Other };

// What the plan sees of the file system.
class FileTree {
 public:
  struct Entry {
    std::filesystem::path path;
    EntryType type = EntryType::Missing;  // a link to a file is File
    std::uint64_t size = 0;
  };

  virtual ~FileTree() = default;
  // The entries of `folder`, in any order; false with the system's error
  // number when it could not be listed, or not to its end.
  virtual bool List(const std::filesystem::path& folder, std::vector<Entry>& entries,
                    int& error) const = 0;
  // What `path` is, the link followed or not; `size` of a file.
  virtual EntryType TypeOf(const std::filesystem::path& path, bool followLink,
                           std::uint64_t& size) const = 0;
  // `path` absolute with its links resolved, to tell whether two name one
  // place.
  virtual std::filesystem::path Resolved(const std::filesystem::path& path) const = 0;
  // The date of the first message of the log at `path`, read only as far as
  // that message; nullopt when it holds none or is no plain file (a pipe is
  // read once, by its conversion).
  virtual std::optional<LogDate> FirstMessageDate(const std::filesystem::path&) const {
    return std::nullopt;
  }
};

// The file system itself; logs read in `encoding`.
class SystemFileTree : public FileTree {
 public:
  explicit SystemFileTree(InputEncoding encoding = InputEncoding::Auto) : encoding_(encoding) {}
  bool List(const std::filesystem::path& folder, std::vector<Entry>& entries,
            int& error) const override;
  EntryType TypeOf(const std::filesystem::path& path, bool followLink,
                   std::uint64_t& size) const override;
  std::filesystem::path Resolved(const std::filesystem::path& path) const override;
  std::optional<LogDate> FirstMessageDate(const std::filesystem::path& path) const override;

 private:
  InputEncoding encoding_;
};

// A log of the run. Its path is kept as bare text: a std::filesystem::path
// holds a list of its parts besides, several times the size, which 10,000
// logs would feel.
struct PlannedLog {
  std::filesystem::path::string_type text;
  std::filesystem::path Path() const { return text; }
  bool inFolder = false;  // found in a folder: one that is no log is skipped
  std::uint64_t size = 0;
  // The name of its place in the output folder: its folder (eml), its mbox
  // file without ".mbox"; empty in a Maildir.
  std::string place;
};

// Work one worker takes at a time: a log, or every log of a log id that
// several logs share, in their order (their names depend on it): the order
// of their first messages' dates, whatever the order they were given in, so
// that each message keeps its name (and a reader's flags) on every re-run.
struct IdGroup {
  std::vector<std::size_t> logs;
  bool sharesId = false;
  // The log id its messages are named under, escaped.
  std::string logId;
};

// A file found in a folder and not converted.
struct SkippedFile {
  std::filesystem::path path;
  bool notAFile = false;  // a FIFO, a device, a link to a folder...; else no log
};

struct ArchivePlan {
  std::vector<PlannedLog> logs;  // in the run's order
  std::vector<IdGroup> groups;
  // Folders that could not be listed, or not to their end.
  std::vector<IoFailure> listingFailures;
  std::vector<SkippedFile> skipped;  // in name order
  // Set when the run must not start: the output folder is an input folder,
  // whose files the run would read back as logs.
  std::optional<IoFailure> refused;
};

// The plan for the logs and folders `inputs` converted into `output`;
// `logId` (escaped) names the messages of every log, empty: each log's file
// name (LogIdOf).
ArchivePlan PlanArchive(const std::vector<std::filesystem::path>& inputs,
                        const OutputChoice& output, const std::string& logId, const FileTree& tree);

// The input folder that is the output folder itself, if any.
std::optional<std::filesystem::path> InputFolderAsOutput(
    const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
    const FileTree& tree);

}  // namespace pelavoro
