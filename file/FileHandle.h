// An owned POSIX file descriptor and the few file operations the program
// needs. Failures come back as the errno value (0 for success), so that each
// caller turns them into its own message.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace pelavoro {

class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int descriptor) : descriptor_(descriptor) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool IsOpen() const { return descriptor_ >= 0; }
  int Get() const { return descriptor_; }
  // Closes the file; a failure of close itself is a delayed write error.
  int Close();

 private:
  int descriptor_ = -1;
};

// Which file a handle is open on, whatever names it has.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `file` is open on; nullopt when it cannot be told.
std::optional<FileIdentity> IdentityOf(const FileHandle& file);

// Opens `path` (relative to the folder `at` when given) with the open(2)
// flags; on failure the handle is not open and `error` says why.
FileHandle OpenFile(const char* path, int flags, int& error, const FileHandle* at = nullptr,
                    mode_t mode = 0666);

// Reads up to `size` bytes into `buffer`; `got` is 0 only at the end of the file.
int ReadSome(const FileHandle& file, char* buffer, std::size_t size, std::size_t& got);

int WriteAll(const FileHandle& file, std::string_view bytes);

}  // namespace pelavoro
