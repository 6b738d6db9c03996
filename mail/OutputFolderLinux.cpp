// The output folder's operations on Linux: the folder is
// opened once and every file is reached by its name in it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "file/FileFailure.h"
#include "file/PathText.h"
#include "mail/OutputFolder.h"

namespace pelavoro {
namespace {

FileHandle OpenIn(const FileHandle& folder, const std::string& name, int flags, int& error) {
  const int descriptor =
      ::openat(static_cast<int>(folder.Get()), name.c_str(), flags | O_CLOEXEC, 0666);
  error = descriptor < 0 ? errno : 0;
  return FileHandle(descriptor);
}

}  // namespace

OutputFolder::OutputFolder(std::filesystem::path path, std::optional<FileIdentity> log)
    : path_(std::move(path)), log_(log) {
  const int descriptor = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  openError_ = descriptor < 0 ? errno : 0;
  folder_ = FileHandle(descriptor);
}

OutputFolder::OutputFolder(const OutputFolder& parent, const std::string& name)
    : path_(parent.path_ / PathFromUtf8(name)), log_(parent.log_) {
  const int at = static_cast<int>(parent.folder_.Get());
  if (!parent.folder_.IsOpen()) ThrowIoFailure(FileAction::Create, path_, parent.openError_);
  made_ = ::mkdirat(at, name.c_str(), 0777) == 0;
  if (!made_ && errno != EEXIST) ThrowIoFailure(FileAction::Create, path_, errno);
  // O_NOFOLLOW: a link of that name is opened as itself and is no folder.
  const int descriptor = ::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    const int error = errno;
    if (made_) ::unlinkat(at, name.c_str(), AT_REMOVEDIR);  // made for nothing
    ThrowIoFailure(FileAction::OpenFolder, path_, error);
  }
  folder_ = FileHandle(descriptor);
}

FileHandle OutputFolder::OpenExisting(const std::string& name, int& error) const {
  // O_NOFOLLOW: a symlink is not opened; O_NONBLOCK: a FIFO cannot hold us.
  return OpenIn(folder_, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK, error);
}

bool OutputFolder::IsFolderName(const std::string&, int openError) const {
  return openError == EISDIR;
}

int OutputFolder::RemoveName(const std::string& name) const {
  return ::unlinkat(static_cast<int>(folder_.Get()), name.c_str(), 0) == 0 ? 0 : errno;
}

FileHandle OutputFolder::CreateNew(const std::string& name, int& error) const {
  return OpenIn(folder_, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, error);
}

FileHandle OutputFolder::CreateUnnamed() const {
  if (!folder_.IsOpen() || namesUnnamed_ == false) return FileHandle();
  FileHandle file(
      ::openat(static_cast<int>(folder_.Get()), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (!file.IsOpen()) namesUnnamed_ = false;  // a file system without them
  return file;
}

int OutputFolder::NameUnnamed(const FileHandle& file, const OutputFolder& target,
                              const std::string& to) const {
  const int descriptor = static_cast<int>(file.Get());
  const int into = static_cast<int>(target.folder_.Get());
  if (::linkat(descriptor, "", into, to.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM) return errno;
  // A system that lets only a privileged run name a descriptor (before
  // Linux 6.10): this file through its /proc link, and from now on named
  // files, as the link through /proc costs more than a rename.
  namesUnnamed_ = false;
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  return ::linkat(AT_FDCWD, link.c_str(), into, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

void OutputFolder::Remove(const std::string& name) const noexcept {
  if (folder_.IsOpen()) ::unlinkat(static_cast<int>(folder_.Get()), name.c_str(), 0);
}

void OutputFolder::RemoveEmptyFolder(const std::string& name) const noexcept {
  if (folder_.IsOpen()) ::unlinkat(static_cast<int>(folder_.Get()), name.c_str(), AT_REMOVEDIR);
}

std::optional<FileStatus> OutputFolder::PlainFileStatus(const std::string& name) const {
  struct stat status {};
  if (::fstatat(static_cast<int>(folder_.Get()), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return FileStatus{
      {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
      true,
      static_cast<std::uint64_t>(status.st_nlink),
      static_cast<std::uint64_t>(status.st_size),
      static_cast<std::uint64_t>(status.st_mtim.tv_sec) * 1000000000u +
          static_cast<std::uint64_t>(status.st_mtim.tv_nsec)};
}

void OutputFolder::Rename(const std::string& from, const OutputFolder& target,
                          const std::string& to) const {
  if (::renameat(static_cast<int>(folder_.Get()), from.c_str(),
                 static_cast<int>(target.folder_.Get()), to.c_str()) != 0) {
    ThrowIoFailure(FileAction::Rename, target.path_ / PathFromUtf8(to), errno);
  }
}

void OutputFolder::SyncToDisk() const {
  // syncfs needs a descriptor that can be read, which the folder's is not.
  const int descriptor =
      ::openat(static_cast<int>(folder_.Get()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const FileHandle folder(descriptor);
  if (descriptor < 0 || ::syncfs(descriptor) != 0) ThrowIoFailure(FileAction::Write, path_, errno);
}

bool HeldByAnotherRun(const std::filesystem::path& folder) {
  const FileHandle lock(::open((folder / std::string(kFolderLockName)).c_str(),
                               O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!lock.IsOpen()) return false;  // none there: no run holds it
  const int descriptor = static_cast<int>(lock.Get());
  if (::flock(descriptor, LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  ::flock(descriptor, LOCK_UN);
  return false;
}

FolderLock::FolderLock(const OutputFolder& folder, bool aboveHeld) : folder_(folder) {
  const std::string name(kFolderLockName);
  const std::filesystem::path path = folder.path_ / name;
  // A folder that cannot be written at all holds nothing to guard: the
  // first message file fails, with its own name in the reason.
  if (!folder.folder_.IsOpen()) return;
  // Bounded: only a lock file removed again and again by other runs between
  // our open and our lock makes us try once more.
  for (int tries = 0; tries < 100; ++tries) {
    int error = 0;
    // O_NONBLOCK: a FIFO of the name cannot hold us.
    file_ = OpenIn(folder.folder_, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, error);
    if (!file_.IsOpen()) {
      if (error == ELOOP) ThrowIoFailure(FileAction::LockNotAFile, path, 0);
      ThrowIoFailure(FileAction::Lock, path, error);
    }
    struct stat status {};
    if (::fstat(static_cast<int>(file_.Get()), &status) != 0) {
      ThrowIoFailure(FileAction::Lock, path, errno);
    }
    if (!S_ISREG(status.st_mode)) ThrowIoFailure(FileAction::LockNotAFile, path, 0);
    if (::flock(static_cast<int>(file_.Get()), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        ThrowIoFailure(FileAction::FolderInUse, folder.path_, 0);
      }
      ThrowIoFailure(FileAction::Lock, path, errno);
    }
    // The run before may have removed the file between our open and our
    // lock: then the lock is on a file no one else will find.
    const std::optional<FileIdentity> locked = IdentityOf(file_);
    if (locked && folder.PlainFileIdentity(name) == locked) {
      TakeAsLockFile(file_, path);
      // Held first, then the folder above asked: of two runs at once, one
      // into a place and one over the folder of places, one sees the other.
      if (const std::filesystem::path above = AboveHeldByAnother(folder, aboveHeld);
          !above.empty()) {
        ::unlinkat(static_cast<int>(folder.folder_.Get()), name.c_str(), 0);
        file_.Close();
        ThrowIoFailure(FileAction::FolderInUse, above, 0);
      }
      return;
    }
    file_.Close();
  }
  ThrowIoFailure(FileAction::FolderInUse, folder.path_, 0);
}

FolderLock::~FolderLock() {
  if (!file_.IsOpen()) return;
  // Removed while still held, so that no other run can hold it at that moment.
  ::unlinkat(static_cast<int>(folder_.folder_.Get()), std::string(kFolderLockName).c_str(), 0);
}

}  // namespace pelavoro
