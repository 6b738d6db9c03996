// An owned POSIX file descriptor, and the file operations of a run, which
// report failures as IoFailure.
#pragma once

#include <cstddef>
#include <filesystem>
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
  // Closes and reports a failure of close itself (a delayed write error).
  void Close(const std::filesystem::path& path);

 private:
  int descriptor_ = -1;
};

FileHandle OpenForReading(const std::filesystem::path& path);

// The folder that message files are created in, opened once so that each
// file is created by its name alone, without looking up the whole path again.
// A folder that cannot be opened fails when the first file is created.
class OutputFolder {
 public:
  explicit OutputFolder(std::filesystem::path path);
  // Creates the file `name`, or empties it when it exists.
  FileHandle CreateFile(std::string_view name) const;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  FileHandle folder_;
  int openError_ = 0;
};
// Reads up to `size` bytes; 0 only at the end of the file.
std::size_t ReadSome(const FileHandle& file, char* buffer, std::size_t size,
                     const std::filesystem::path& path);
void WriteAll(const FileHandle& file, std::string_view bytes, const std::filesystem::path& path);

}  // namespace pelavoro
