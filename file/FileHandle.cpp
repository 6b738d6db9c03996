/*
 * Keeps a native file owned by one FileHandle at a time: a move leaves -1 in the source, and -1 is
 * not closed.
 */
#include "file/FileHandle.h"

#include <utility>

namespace pelavoro {

FileHandle::~FileHandle() {
  if (IsOpen()) CloseNative(native_);
}

FileHandle::FileHandle(FileHandle&& other) noexcept : native_(std::exchange(other.native_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    // The file held so far is closed first, and an error of that close is dropped; call Close
    // beforehand where it matters.
    if (IsOpen()) CloseNative(native_);
    native_ = std::exchange(other.native_, -1);
  }
  return *this;
}

int FileHandle::Close() {
  // The member is cleared before the close, so even after a failed close the destructor does not
  // close the same number again.
  const Native native = std::exchange(native_, -1);
  return native != -1 ? CloseNative(native) : 0;
}

std::optional<FileIdentity> IdentityOf(const FileHandle& file) {
  const std::optional<FileStatus> status = StatusOf(file);
  if (!status) return std::nullopt;
  return status->identity;
}

}  // namespace pelavoro
