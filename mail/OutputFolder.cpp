#include "mail/OutputFolder.h"

#include <system_error>

#include "file/FileFailure.h"
#include "file/PathText.h"

namespace pelavoro {

void CreateFolderIfMissing(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::create_directory(path, ignored);
}

void OutputFolder::RenameOwn(const std::string& from, const FileIdentity& written,
                             const OutputFolder& target, const std::string& to) const {
  if (PlainFileIdentity(from) != written) {
    ThrowIoFailure(FileAction::PlaceTaken, path_ / PathFromUtf8(from), 0);
  }
  Rename(from, target, to);
}

bool OutputFolder::IsEarlierRunFile(const FileHandle& file, std::uint64_t& staleBytes) const {
  const std::optional<FileStatus> status = StatusOf(file);
  if (!status || !status->plain || status->links != 1 || keep_ == status->identity) return false;
  staleBytes = status->size;
  return true;
}

}  // namespace pelavoro
