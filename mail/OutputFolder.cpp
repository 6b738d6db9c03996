#include "mail/OutputFolder.h"

#include "file/FileFailure.h"
#include "file/PathText.h"

namespace pelavoro {

std::filesystem::path FolderLock::AboveHeldByAnother(const OutputFolder& folder, bool aboveHeld) {
  if (aboveHeld) return {};
  // Named as the person named the folder ("w" above "w/x"), and never the
  // folder itself (the root, "x/..").
  std::filesystem::path path = folder.Path().lexically_normal();
  if (!path.has_filename()) path = path.parent_path();  // "out/"
  std::filesystem::path above = path.parent_path();
  if (above.empty()) above = ".";
  std::error_code error;
  if (std::filesystem::equivalent(above, path, error) || error) return {};
  return HeldByAnotherRun(above) ? above : std::filesystem::path();
}

void CreateFolderIfMissing(const std::filesystem::path& path) {
  // One look: a name that is there is not made again (which could only fail).
  std::error_code unknown;
  const std::filesystem::file_type type =
      std::filesystem::symlink_status(LongPathForm(path), unknown).type();
  if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none) {
    return;
  }
  // Said here with its own reason (a read-only or missing parent), not later
  // as a message file's that could not be made in a folder that is not there.
  if (const int error = CreateFolder(path); error != 0) {
    ThrowIoFailure(FileAction::Create, path, error);
  }
}

bool IsEmptyLockFile(const FileHandle& lock, const std::filesystem::path& path) {
  std::string held(kFolderLockText.size() + 1, '\0');
  std::size_t got = 0;
  std::size_t total = 0;
  for (int error = 0; total < held.size(); total += got) {
    if ((error = ReadSome(lock, held.data() + total, held.size() - total, got)) != 0) {
      ThrowIoFailure(FileAction::Lock, path, error);
    }
    if (got == 0) break;
  }
  held.resize(total);
  if (!held.empty() && held != kFolderLockText) ThrowIoFailure(FileAction::LockNotOurs, path, 0);
  return held.empty();
}

void TakeAsLockFile(const FileHandle& lock, const std::filesystem::path& path) {
  if (!IsEmptyLockFile(lock, path)) return;
  if (const int error = WriteAll(lock, kFolderLockText); error != 0) {
    ThrowIoFailure(FileAction::Lock, path, error);
  }
}

void OutputFolder::RenameOwn(const std::string& from, const FileIdentity& written,
                             const OutputFolder& target, const std::string& to) const {
  if (PlainFileIdentity(from) != written) {
    ThrowIoFailure(FileAction::PlaceTaken, path_ / PathFromUtf8(from), 0);
  }
  target.RefuseTheLog(to);
  Rename(from, target, to);
}

FileHandle OutputFolder::Create(const std::string& name, int& error,
                                std::uint64_t& staleBytes) const {
  staleBytes = 0;
  if (openError_ != 0) {
    error = openError_;
    return FileHandle();
  }
  // Most names are new: created at once, the look at an earlier run's file
  // only when the name is taken.
  FileHandle file = CreateNew(name, error);
  if (file.IsOpen() || !IsAlreadyThere(error)) return file;
  file = OpenExisting(name, error);
  if (file.IsOpen()) {
    if (IsEarlierRunFile(file, staleBytes)) return file;
    file.Close();
  } else if (IsFolderName(name, error)) {
    return file;  // a folder of that name is never removed
  }
  // Anything else of the name goes, so that a new file of our own takes it;
  // but never the log (another name of it may go).
  if (!IsNotFound(error)) {
    RefuseTheLog(name);
    if (const int removeError = RemoveName(name); removeError != 0 && !IsNotFound(removeError)) {
      error = removeError;
      return FileHandle();
    }
  }
  return CreateNew(name, error);
}

int OutputFolder::FreeName(const std::string& name) const {
  RefuseTheLog(name);
  const int error = RemoveName(name);
  return error != 0 && !IsNotFound(error) ? error : 0;
}

FileHandle OutputFolder::CreateIfFree(const std::string& name, int& error) const {
  if (openError_ != 0) {
    error = openError_;
    return FileHandle();
  }
  return CreateNew(name, error);
}

void OutputFolder::RefuseTheLog(const std::string& name) const {
  const std::optional<FileStatus> status = PlainFileStatus(name);
  if (status && log_ == status->identity && status->links == 1) {
    ThrowIoFailure(FileAction::LogHasTheName, path_ / PathFromUtf8(name), 0);
  }
}

bool OutputFolder::IsEarlierRunFile(const FileHandle& file, std::uint64_t& staleBytes) const {
  const std::optional<FileStatus> status = StatusOf(file);
  if (!status || !status->plain || status->links != 1 || log_ == status->identity) return false;
  staleBytes = status->size;
  return true;
}

}  // namespace pelavoro
