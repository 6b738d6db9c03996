/*
 * Carries out the file operations with Linux system calls. Where a function tells why it failed,
 * it gives an errno value, as its result or through `error`. OpenForReading and ReadWhenReady
 * belong together: the first can open without blocking, and the second then waits in poll and
 * reads through ReadSome. ReplaceFileContents builds a complete new file with WriteAll and renames
 * it over the target as its last step.
 */
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <locale.h>

#include <cerrno>
#include <cstring>

#include "file/FileHandle.h"

namespace pelavoro {
namespace {

int Descriptor(const FileHandle& file) { return static_cast<int>(file.Get()); }

}  // namespace

int FileHandle::CloseNative(Native native) {
  return ::close(static_cast<int>(native)) == 0 ? 0 : errno;
}

std::optional<FileStatus> StatusOf(const FileHandle& file) {
  struct stat status {};
  if (::fstat(Descriptor(file), &status) != 0) return std::nullopt;
  // Seconds and nanoseconds are joined into one number, so that changes within the same second can
  // still be told apart: 2 s and 5 ns give 2000000005.
  return FileStatus{
      {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
      S_ISREG(status.st_mode),
      static_cast<std::uint64_t>(status.st_nlink),
      static_cast<std::uint64_t>(status.st_size),
      static_cast<std::uint64_t>(status.st_mtim.tv_sec) * 1000000000u +
          static_cast<std::uint64_t>(status.st_mtim.tv_nsec)};
}

FileHandle OpenForReading(const std::filesystem::path& path, int& error, bool mayWait) {
  // O_CLOEXEC keeps the descriptor from programs started with exec. O_NONBLOCK stays on after the
  // open, so later reads can fail with EAGAIN, which ReadWhenReady handles and ReadSome hands
  // back.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (mayWait ? 0 : O_NONBLOCK));
  error = descriptor < 0 ? errno : 0;
  return FileHandle(descriptor);
}

int ReadSome(const FileHandle& file, char* buffer, std::size_t size, std::size_t& got) {
  for (;;) {
    const ssize_t read = ::read(Descriptor(file), buffer, size);
    if (read >= 0) {
      got = static_cast<std::size_t>(read);
      return 0;
    }
    // EINTR means a signal came before any byte was read, so the read is simply tried again.
    if (errno != EINTR) return errno;
  }
}

int ReadAt(const FileHandle& file, std::uint64_t offset, char* buffer, std::size_t size,
           std::size_t& got) {
  for (;;) {
    const ssize_t read = ::pread(Descriptor(file), buffer, size, static_cast<off_t>(offset));
    if (read >= 0) {
      got = static_cast<std::size_t>(read);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int ReadWhenReady(const FileHandle& file, char* buffer, std::size_t size, std::size_t& got,
                  const std::function<void()>& waiting) {
  for (;;) {
    pollfd input{Descriptor(file), POLLIN, 0};
    // Waits at most 100 ms, so `waiting` gets its turn regularly. A signal (EINTR) also ends the
    // wait early and leads to `waiting`.
    const int ready = ::poll(&input, 1, 100);
    if (ready < 0 && errno != EINTR) return errno;
    if (ready > 0) {
      const int error = ReadSome(file, buffer, size, got);
      // EAGAIN after poll reported something means there are no bytes after all; the loop goes
      // back to waiting.
      if (error != EAGAIN) return error;
    } else if (waiting) {
      waiting();
    }
  }
}

int WriteAll(const FileHandle& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(Descriptor(file), bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may take less than it was given: if 4 of 10 bytes went out, the next round offers the
    // other 6.
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

int SyncFile(const FileHandle& file) { return ::fsync(Descriptor(file)) == 0 ? 0 : errno; }

int CutTo(const FileHandle& file, std::uint64_t length) {
  return ::ftruncate(Descriptor(file), static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int SetModificationTime(const FileHandle& file, std::int64_t seconds) {
  // futimens takes the access time first and the modification time second; both are set to
  // `seconds`.
  const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  return ::futimens(Descriptor(file), times) == 0 ? 0 : errno;
}

int ReplaceFileContents(const std::filesystem::path& target, std::string_view contents) {
  mode_t mode = 0644;
  struct stat status {};
  // mkstemp makes its file for the owner alone, so the target's permission bits are read here and
  // put on the new file below. A target that does not exist yet gets 0644.
  if (::stat(target.c_str(), &status) == 0) mode = status.st_mode & 07777;
  // The new file lies in the target's folder because rename works only within one file system.
  // mkstemp writes the name it chose over the six X's.
  std::string temporary = target.native() + ".XXXXXX";
  FileHandle file(::mkstemp(temporary.data()));
  if (!file.IsOpen()) return errno;
  int error = ::fchmod(Descriptor(file), mode) == 0 ? 0 : errno;
  if (error == 0) error = WriteAll(file, contents);
  // Flushed before the rename; otherwise a crash could leave the target's name on a file whose
  // bytes never reached the disk.
  if (error == 0 && ::fsync(Descriptor(file)) != 0) error = errno;
  // The file is closed in either case, but an earlier error is the one reported.
  if (const int closeError = file.Close(); error == 0) error = closeError;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

int CreateFolder(const std::filesystem::path& path) {
  return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

PathKind KindOfPath(const std::filesystem::path& path, bool followLink, std::uint64_t& size) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    // ENOTDIR arises when a part of the path before its end is a file, so nothing can be there.
    return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
  }
  if (S_ISLNK(status.st_mode)) {
    if (!followLink) return PathKind::Link;
    // A second look, at what the link leads to; if that is missing, the answer is the link itself.
    // `size` is set only for a plain file.
    if (::stat(path.c_str(), &status) != 0) {
      return errno == ENOENT || errno == ENOTDIR ? PathKind::Link : PathKind::Other;
    }
  }
  if (S_ISREG(status.st_mode)) {
    size = static_cast<std::uint64_t>(status.st_size);
    return PathKind::File;
  }
  return S_ISDIR(status.st_mode) ? PathKind::Folder : PathKind::Other;
}

bool IsReadOnlyFile(const std::filesystem::path& path) {
  struct stat status {};
  // One write bit of owner, group or others is enough to say no: 0444 is read-only, 0464 is not.
  return ::stat(path.c_str(), &status) == 0 && (status.st_mode & 0222) == 0;
}

std::filesystem::path LongPathForm(const std::filesystem::path& path) { return path; }

bool ListFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path>& names,
                int& error) {
  std::error_code failure;
  std::filesystem::directory_iterator walk(folder, failure);
  // The error is tested as well as the end, so a walk that fails part way stops there and keeps
  // the names found so far.
  for (const std::filesystem::directory_iterator end; !failure && walk != end;
       walk.increment(failure)) {
    names.push_back(walk->path().filename());
  }
  error = failure.value();
  return !failure;
}

void TakeOwnFileTable() {
  // A failure (no memory for the copy) leaves the thread sharing the table.
  ::unshare(CLONE_FILES);
}

bool IsNotFound(int error) { return error == ENOENT; }

bool IsAlreadyThere(int error) { return error == EEXIST; }

std::string ErrorText(int error) {
  // In the language of the person's locale, with its characters (UTF-8 in
  // today's locales), whatever locale the program itself runs in.
  const locale_t own = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  // With no such locale to be had, the text comes in the program's own locale.
  if (own == static_cast<locale_t>(0)) return std::strerror(error);
  // Copied into a string before the locale is freed, as the text may belong to it.
  std::string text = ::strerror_l(error, own);
  ::freelocale(own);
  return text;
}

std::string_view FolderSeparators() { return "/"; }

}  // namespace pelavoro
