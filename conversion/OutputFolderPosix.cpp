// The output folder's operations on Linux, and its clock: the folder is
// opened once and every file is reached by its name in it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "conversion/Failures.h"
#include "conversion/MessageFile.h"
#include "file/PathText.h"

namespace pelavoro {
namespace {

// `flags` gets O_CLOEXEC added, so a program started by this one does not inherit the file. The
// mode 0666, less the umask, counts only when `flags` holds O_CREAT.
FileHandle OpenIn(const FileHandle& folder, const std::string& name, int flags, int& error) {
  const int descriptor =
      ::openat(static_cast<int>(folder.Get()), name.c_str(), flags | O_CLOEXEC, 0666);
  error = descriptor < 0 ? errno : 0;
  return FileHandle(descriptor);
}

}  // namespace

// tm_year counts from 1900, so 125 stands for 2025.
int CurrentLocalYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// A folder that cannot be opened does not throw here: the errno is kept in openError_, and Create
// hands it out on each call.
OutputFolder::OutputFolder(std::filesystem::path path, std::optional<FileIdentity> keep)
    : path_(std::move(path)), keep_(keep) {
  // O_PATH is enough for the calls that reach files through the folder and needs no read
  // permission on it; O_DIRECTORY refuses a path that is something else.
  const int descriptor = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  openError_ = descriptor < 0 ? errno : 0;
  folder_ = FileHandle(descriptor);
}

FileHandle OutputFolder::Create(const std::string& name, int& error,
                                std::uint64_t& staleBytes) const {
  staleBytes = 0;
  if (!folder_.IsOpen()) {
    error = openError_;
    return FileHandle();
  }
  // O_NOFOLLOW: a symlink is not opened; O_NONBLOCK: a FIFO cannot hold us.
  FileHandle file = OpenIn(folder_, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK, error);
  if (file.IsOpen()) {
    // The open has no O_TRUNC, so the old contents are still there when IsEarlierRunFile judges
    // the file. One it accepts is returned as it is, not made anew.
    if (IsEarlierRunFile(file, staleBytes)) return file;
    file.Close();
  } else if (error == EISDIR) {
    // A folder of that name is left alone: the handle goes back closed, with EISDIR in `error`.
    return file;
  }
  // `error` is 0 here for a file that opened but was not accepted, ELOOP for a symlink, ENXIO for
  // a FIFO nobody reads. In those cases the name is unlinked, not the file behind it written.
  // ENOENT from unlinkat means that the name has gone meanwhile, which serves as well.
  if (error != ENOENT && ::unlinkat(static_cast<int>(folder_.Get()), name.c_str(), 0) != 0 &&
      errno != ENOENT) {
    error = errno;
    return FileHandle();
  }
  // With O_EXCL, something that takes the name after the unlink makes this fail with EEXIST and is
  // not opened.
  return OpenIn(folder_, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, error);
}

void OutputFolder::Remove(const std::string& name) const noexcept {
  if (folder_.IsOpen()) ::unlinkat(static_cast<int>(folder_.Get()), name.c_str(), 0);
}

void OutputFolder::Rename(const std::string& from, const OutputFolder& target,
                          const std::string& to) const {
  // Both names are resolved in the opened folders, so this still works if a folder's path has
  // changed since. An existing file named `to` is replaced in one step.
  if (::renameat(static_cast<int>(folder_.Get()), from.c_str(),
                 static_cast<int>(target.folder_.Get()), to.c_str()) != 0) {
    ThrowIoFailure("cannot rename", target.path_ / PathFromUtf8(to), errno);
  }
}

}  // namespace pelavoro
