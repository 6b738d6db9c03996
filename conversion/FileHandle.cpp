/*
 * Owns POSIX descriptors, with -1 for none, and wraps opening, reading and writing so that a
 * failing call throws with the action, the path and the system's text. Output files are created
 * relative to a folder descriptor that the constructor opens once. Its error is kept until
 * CreateFile needs it. Reads and writes broken off by a signal are repeated.
 */
#include "conversion/FileHandle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "conversion/Failures.h"

namespace pelavoro {
namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error) {
  throw IoFailure(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

}  // namespace

FileHandle::~FileHandle() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Moving onto itself would otherwise close the descriptor it is about to keep.
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

void FileHandle::Close(const std::filesystem::path& path) {
  // Emptied before the close, so that after a failure the destructor does not close the number
  // again, when it may belong to another file.
  const int descriptor = std::exchange(descriptor_, -1);
  if (descriptor >= 0 && ::close(descriptor) != 0) Fail("cannot close", path, errno);
}

FileHandle OpenForReading(const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) Fail("cannot open", path, errno);
  return FileHandle(descriptor);
}

OutputFolder::OutputFolder(std::filesystem::path path) : path_(std::move(path)) {
  // O_PATH needs no read permission on the folder; the descriptor serves only as the base for
  // openat.
  const int descriptor = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    openError_ = errno;
  } else {
    folder_ = FileHandle(descriptor);
  }
}

FileHandle OutputFolder::CreateFile(std::string_view name) const {
  if (!folder_.IsOpen()) Fail("cannot create", path_ / name, openError_);
  const std::string fileName(name);
  const int descriptor =
      ::openat(folder_.Get(), fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) Fail("cannot create", path_ / name, errno);
  return FileHandle(descriptor);
}

std::size_t ReadSome(const FileHandle& file, char* buffer, std::size_t size,
                     const std::filesystem::path& path) {
  for (;;) {
    const ssize_t got = ::read(file.Get(), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) Fail("cannot read", path, errno);
  }
}

void WriteAll(const FileHandle& file, std::string_view bytes, const std::filesystem::path& path) {
  // write may take only part: of 10 bytes with 4 taken, the next round writes the other 6.
  while (!bytes.empty()) {
    const ssize_t put = ::write(file.Get(), bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", path, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace pelavoro
