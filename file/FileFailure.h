// A file of a run that could not be opened, created, read, written or
// closed, and how such a failure leaves the reader or the writer.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelavoro {

// What was being done to the file when it failed.
enum class FileAction {
  Open,
  Read,
  Create,
  Write,
  SetTime,
  Close,
  Rename,
  Lock,
  OpenFolder,
  FolderInUse,     // another run holds the output folder
  PlaceTaken,      // something else took the place of the run's own file
  FindDesktop,     // the user's desktop folder is not known
  WriteIntoInput,  // the output folder is an input folder of the run
  LockNotAFile,    // the output folder's lock is a FIFO, a folder...
  LockNotOurs,     // a file of the lock's name holds something of the user's
  LogHasTheName,   // the log itself has the name of a file the run writes
  NotOurFile,      // a file of the user's has the name of a file the run writes
  LogChanged,      // the log was cut short or written to while it was read
};

// "cannot open", "another conversion is writing into", ...: the words put
// before the path.
std::string_view FileActionText(FileAction action);

// The language a failure's reason is said in.
enum class Language { English, Japanese };

struct IoFailure {
  FileAction action = FileAction::Open;
  std::filesystem::path path;
  int error = 0;  // the system's error number (errno on Linux); 0: none, `action` says why
  // Files the run had made and took away again after the failure.
  std::size_t removed = 0;
  // The run was to replace an earlier site of pages, which it left as it was.
  bool earlierKept = false;
  // The messages the run had written whole before the failure, which stay,
  // and where they are (the output folder, or the mbox file); unset when no
  // run's messages are concerned.
  std::optional<std::size_t> wholeMessages{};
  std::filesystem::path wholeIn{};
};

class IoFailureError : public std::runtime_error {
 public:
  explicit IoFailureError(IoFailure failure);
  const IoFailure& Failure() const { return failure_; }

 private:
  IoFailure failure_;
};

// Throws IoFailureError for `action` on `path` with the system's error
// number `error`.
[[noreturn]] void ThrowIoFailure(FileAction action, const std::filesystem::path& path, int error);

// "cannot create out/00002.eml: No space left on device"
std::string IoFailureText(const IoFailure& failure, Language language = Language::English);

}  // namespace pelavoro
