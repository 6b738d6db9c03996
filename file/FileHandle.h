// An owned file of the operating system and the few file operations the
// program needs. Failures come back as an error number (0 for success), so
// that each caller turns them into its own message with ErrorText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelavoro {

class FileHandle {
 public:
  // A file descriptor, or a Windows handle; -1 is none on both.
  using Native = std::intptr_t;

  FileHandle() = default;
  explicit FileHandle(Native native) : native_(native) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool IsOpen() const { return native_ != -1; }
  Native Get() const { return native_; }
  // Closes the file; a failure of close itself is a delayed write error.
  int Close();

 private:
  // Closes `native` (of the system the program is built for): 0, or the error.
  static int CloseNative(Native native);

  Native native_ = -1;
};

// Which file a handle is open on, whatever names it has.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileStatus {
  FileIdentity identity;
  bool plain = false;  // a plain file: no folder, link, FIFO or device
  std::uint64_t links = 0;
  std::uint64_t size = 0;
  // When its bytes last changed, in the system's own units: only compared.
  std::uint64_t modified = 0;
};

// What the file `file` is open on; nullopt when it cannot be told.
std::optional<FileStatus> StatusOf(const FileHandle& file);
std::optional<FileIdentity> IdentityOf(const FileHandle& file);

// Opens the existing file `path` for reading. With `mayWait` false, a FIFO
// without a writer does not hold the call. Not open on failure.
FileHandle OpenForReading(const std::filesystem::path& path, int& error, bool mayWait = true);

// Whether a log the person named can be read, told before a run starts:
// a folder is none; a file (or nothing of that name) is tried by opening
// it, `error` saying why it does not open. A FIFO or a device is not opened
// to try it: its writer could lose what it sent.
enum class LogAccess { Readable, Folder, NotOpened };
LogAccess CheckLogAccess(const std::filesystem::path& path, int& error);

// Reads up to `size` bytes into `buffer`; `got` is 0 only at the end of the file.
int ReadSome(const FileHandle& file, char* buffer, std::size_t size, std::size_t& got);

// Reads up to `size` bytes from `offset` into `buffer`; `got` is 0 only at
// the end of the file. The file's position is not used.
int ReadAt(const FileHandle& file, std::uint64_t offset, char* buffer, std::size_t size,
           std::size_t& got);

// ReadSome for a file opened with `mayWait` false: waits for bytes (a pipe,
// FIFO or terminal may have none yet, or no writer), calling `waiting`
// about every tenth of a second meanwhile; `waiting` may throw to stop the
// wait. (On Windows the read itself waits.)
int ReadWhenReady(const FileHandle& file, char* buffer, std::size_t size, std::size_t& got,
                  const std::function<void()>& waiting);

int WriteAll(const FileHandle& file, std::string_view bytes);

// Puts what was written into the file on the disk.
int SyncFile(const FileHandle& file);

// Cuts the file to `length` bytes.
int CutTo(const FileHandle& file, std::uint64_t length);

// Sets the file's modification time to `seconds` since 1970-01-01 UTC.
int SetModificationTime(const FileHandle& file, std::int64_t seconds);

// Replaces the contents of `target` as one step: written to a new file
// beside it, flushed to the disk, then renamed over it, so that a failure
// part way leaves the old contents. The file keeps its permissions.
int ReplaceFileContents(const std::filesystem::path& target, std::string_view contents);

// Makes the folder `path` (one level); one that is there already counts as
// made. 0, or the error.
int CreateFolder(const std::filesystem::path& path);

// The form of `path` that the system's file calls take whatever its length:
// on Windows an absolute path longer than its old limit of 260 characters
// in the \\?\ form (whole, with "\" only); elsewhere `path` itself.
std::filesystem::path LongPathForm(const std::filesystem::path& path);

// The names in the folder `folder` ("." and ".." left out), in the system's
// order. False, with the names listed so far and the error, when it cannot
// be read to the end.
bool ListFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path>& names,
                int& error);

// What is at `path`, told in as few looks as the system allows (one on
// Linux for anything but a link): nothing (or a path through a file), a
// plain file with its `size`, a folder, a link (not followed without
// `followLink`; followed, one that leads nowhere), or anything else (a FIFO,
// a device, a path that cannot be looked at).
enum class PathKind { Missing, File, Folder, Link, Other };
PathKind KindOfPath(const std::filesystem::path& path, bool followLink, std::uint64_t& size);

// True when the file `path` exists and no one may write it.
bool IsReadOnlyFile(const std::filesystem::path& path);

// True when `error` says that there is no such file or folder.
bool IsNotFound(int error);

// Whether `error` says that something of the name is there already.
bool IsAlreadyThere(int error);

// Gives the calling thread a table of open files of its own, a copy of the
// process's, where the system has such tables (Linux): the files it opens
// and closes from then on are no longer counted in the one table that every
// thread's open and close waits on. Only for a thread that closes every
// file it opens and uses no file another thread opens after this call. A
// thread that cannot have one goes on with the process's table, only slower.
void TakeOwnFileTable();

// The error as a sentence of the operating system, in UTF-8.
std::string ErrorText(int error);

// The characters that end a folder's name in a path's text.
std::string_view FolderSeparators();

}  // namespace pelavoro
