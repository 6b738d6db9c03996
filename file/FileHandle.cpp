#include "file/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pelavoro {

FileHandle::~FileHandle() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

int FileHandle::Close() {
  const int descriptor = std::exchange(descriptor_, -1);
  return descriptor >= 0 && ::close(descriptor) != 0 ? errno : 0;
}

FileHandle OpenFile(const char* path, int flags, int& error, const FileHandle* at, mode_t mode) {
  const int descriptor =
      ::openat(at != nullptr ? at->Get() : AT_FDCWD, path, flags | O_CLOEXEC, mode);
  error = descriptor < 0 ? errno : 0;
  return FileHandle(descriptor);
}

std::optional<FileIdentity> IdentityOf(const FileHandle& file) {
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

int ReadSome(const FileHandle& file, char* buffer, std::size_t size, std::size_t& got) {
  for (;;) {
    const ssize_t read = ::read(file.Get(), buffer, size);
    if (read >= 0) {
      got = static_cast<std::size_t>(read);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int WriteAll(const FileHandle& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(file.Get(), bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

}  // namespace pelavoro
