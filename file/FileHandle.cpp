/*
 * Holds what a file handle does alike on every system: sole ownership of the native handle, and
 * two queries built on StatusOf and OpenForReading. A move or a Close leaves -1 behind, so the
 * destructor does not close the same handle again.
 */
#include "file/FileHandle.h"

#include <system_error>
#include <utility>

namespace pelavoro {

FileHandle::~FileHandle() {
  if (IsOpen()) CloseNative(native_);
}

FileHandle::FileHandle(FileHandle&& other) noexcept : native_(std::exchange(other.native_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this test a self-move would close the file and keep its dead number.
  if (this != &other) {
    if (IsOpen()) CloseNative(native_);
    native_ = std::exchange(other.native_, -1);
  }
  return *this;
}

int FileHandle::Close() {
  // Cleared before closing, so a second Close returns 0 even after a failed one.
  const Native native = std::exchange(native_, -1);
  return native != -1 ? CloseNative(native) : 0;
}

std::optional<FileIdentity> IdentityOf(const FileHandle& file) {
  const std::optional<FileStatus> status = StatusOf(file);
  if (!status) return std::nullopt;
  return status->identity;
}

LogAccess CheckLogAccess(const std::filesystem::path& path, int& error) {
  error = 0;
  std::error_code unknown;
  const std::filesystem::file_type kind = std::filesystem::status(path, unknown).type();
  if (kind == std::filesystem::file_type::directory) return LogAccess::Folder;
  // `none` means that the look itself failed; trying to open then fills `error` with the reason.
  const bool plainOrNothing = kind == std::filesystem::file_type::regular ||
                              kind == std::filesystem::file_type::not_found ||
                              kind == std::filesystem::file_type::none;
  if (plainOrNothing && !OpenForReading(path, error, false).IsOpen()) return LogAccess::NotOpened;
  return LogAccess::Readable;
}

}  // namespace pelavoro
