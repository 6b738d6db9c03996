// The output folder's operations on Windows, and its clock: there is no
// opening a file by its name inside an open folder, so each file is reached
// by its full path.
#include <windows.h>

#include "file/FileFailure.h"
#include "file/PathText.h"
#include "mail/OutputFolder.h"

namespace pelavoro {
namespace {

FileHandle FileOf(HANDLE handle) {
  return FileHandle(reinterpret_cast<FileHandle::Native>(handle));
}

bool IsFolder(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(LongPathForm(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Takes the name `path` away from whatever it names, a link or a file. A
// file still open elsewhere (a name of the log, say) keeps its name until it
// is closed, even once deleted, so it is first renamed out of the way.
int RemoveName(const std::filesystem::path& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path aside = path;
    aside += L".replaced-" + std::to_wstring(attempt);
    if (::MoveFileExW(LongPathForm(path).c_str(), LongPathForm(aside).c_str(), 0)) {
      ::DeleteFileW(LongPathForm(aside).c_str());  // gone now, or once the other handle closes
      return 0;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
      return static_cast<int>(error);
    }
  }
  return ERROR_FILE_EXISTS;
}

}  // namespace

OutputFolder::OutputFolder(std::filesystem::path path, std::optional<FileIdentity> log)
    : path_(std::move(path)), log_(log) {
  const DWORD attributes = ::GetFileAttributesW(LongPathForm(path_).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    openError_ = static_cast<int>(::GetLastError());
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    openError_ = ERROR_DIRECTORY;
  }
}

OutputFolder::OutputFolder(const OutputFolder& parent, const std::string& name)
    : path_(parent.path_ / PathFromUtf8(name)), log_(parent.log_) {
  if (parent.openError_ != 0) ThrowIoFailure(FileAction::Create, path_, parent.openError_);
  made_ = ::CreateDirectoryW(LongPathForm(path_).c_str(), nullptr) != 0;
  if (!made_) {
    if (const DWORD error = ::GetLastError(); error != ERROR_ALREADY_EXISTS) {
      ThrowIoFailure(FileAction::Create, path_, static_cast<int>(error));
    }
  }
  // A symbolic link or junction of that name is not followed.
  const DWORD attributes = ::GetFileAttributesW(LongPathForm(path_).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    ThrowIoFailure(FileAction::OpenFolder, path_, static_cast<int>(::GetLastError()));
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    ThrowIoFailure(FileAction::OpenFolder, path_, ERROR_DIRECTORY);
  }
}

FileHandle OutputFolder::OpenExisting(const std::string& name, int& error) const {
  // FILE_FLAG_OPEN_REPARSE_POINT: a symbolic link or junction is opened as
  // itself, never followed.
  FileHandle file = FileOf(::CreateFileW(LongPathForm(path_ / PathFromUtf8(name)).c_str(),
                                         GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  error = file.IsOpen() ? 0 : static_cast<int>(::GetLastError());
  return file;
}

bool OutputFolder::IsFolderName(const std::string& name, int) const {
  return IsFolder(path_ / PathFromUtf8(name));
}

int OutputFolder::RemoveName(const std::string& name) const {
  return pelavoro::RemoveName(path_ / PathFromUtf8(name));
}

// Windows has no file without a name: each message is named from the start.
FileHandle OutputFolder::CreateUnnamed() const { return FileHandle(); }

int OutputFolder::NameUnnamed(const FileHandle&, const OutputFolder&, const std::string&) const {
  return ERROR_NOT_SUPPORTED;
}

FileHandle OutputFolder::CreateNew(const std::string& name, int& error) const {
  FileHandle file = FileOf(::CreateFileW(
      LongPathForm(path_ / PathFromUtf8(name)).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
      CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  error = file.IsOpen() ? 0 : static_cast<int>(::GetLastError());
  return file;
}

void OutputFolder::RemoveEmptyFolder(const std::string& name) const noexcept {
  // Fails, as asked, on a folder that holds anything and on a file.
  ::RemoveDirectoryW(LongPathForm(path_ / PathFromUtf8(name)).c_str());
}

void OutputFolder::Remove(const std::string& name) const noexcept {
  ::DeleteFileW(LongPathForm(path_ / PathFromUtf8(name)).c_str());
}

std::optional<FileStatus> OutputFolder::PlainFileStatus(const std::string& name) const {
  // FILE_FLAG_OPEN_REPARSE_POINT: a link is looked at as itself.
  const FileHandle file =
      FileOf(::CreateFileW(LongPathForm(path_ / PathFromUtf8(name)).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const std::optional<FileStatus> status =
      file.IsOpen() ? StatusOf(file) : std::optional<FileStatus>();
  if (!status || !status->plain) return std::nullopt;
  return status;
}

void OutputFolder::Rename(const std::string& from, const OutputFolder& target,
                          const std::string& to) const {
  const std::filesystem::path source = path_ / PathFromUtf8(from);
  const std::filesystem::path destination = target.path_ / PathFromUtf8(to);
  if (!::MoveFileExW(LongPathForm(source).c_str(), LongPathForm(destination).c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
    ThrowIoFailure(FileAction::Rename, destination, static_cast<int>(::GetLastError()));
  }
}

}  // namespace pelavoro

namespace pelavoro {

// Windows lets no program without administrator rights flush a whole
// volume; an mbox is flushed file by file before it is renamed.
void OutputFolder::SyncToDisk() const {}

bool HeldByAnotherRun(const std::filesystem::path& folder) {
  // A run holds its lock file shared with no one.
  const FileHandle lock = FileOf(
      ::CreateFileW(LongPathForm(folder / PathFromUtf8(std::string(kFolderLockName))).c_str(),
                    GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return !lock.IsOpen() && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

FolderLock::FolderLock(const OutputFolder& folder, bool aboveHeld) : folder_(folder) {
  // A folder that is not there holds nothing to guard: the first message
  // file fails, with its own name in the reason.
  if (folder.openError_ != 0) return;
  const std::filesystem::path path = folder.path_ / PathFromUtf8(std::string(kFolderLockName));
  {
    // A file of the name that is the user's is looked at before the lock
    // is opened, since that open removes it when the run ends.
    const FileHandle there =
        FileOf(::CreateFileW(LongPathForm(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (there.IsOpen()) {
      const std::optional<FileStatus> status = StatusOf(there);
      if (status && !status->plain) ThrowIoFailure(FileAction::LockNotAFile, path, 0);
      IsEmptyLockFile(there, path);
    }
  }
  // Shared with no one, so a second run cannot open it; deleted with its
  // last handle, even when the run is killed.
  file_ = FileOf(::CreateFileW(
      LongPathForm(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file_.IsOpen()) {
    TakeAsLockFile(file_, path);
    if (const std::filesystem::path above = AboveHeldByAnother(folder, aboveHeld); !above.empty()) {
      file_ = FileHandle();  // deleted as it closes
      ThrowIoFailure(FileAction::FolderInUse, above, 0);
    }
    return;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_SHARING_VIOLATION) {
    ThrowIoFailure(FileAction::FolderInUse, folder.path_, 0);
  }
  // A lock file that is there but cannot be opened: the run never goes on
  // without its lock.
  if (const DWORD attributes = ::GetFileAttributesW(LongPathForm(path).c_str());
      attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      ThrowIoFailure(FileAction::LockNotAFile, path, 0);
    }
    ThrowIoFailure(FileAction::Lock, path, static_cast<int>(error));
  }
  // Nor without it in a folder where it cannot be made (read-only).
  ThrowIoFailure(FileAction::Create, path, static_cast<int>(error));
}

FolderLock::~FolderLock() = default;

}  // namespace pelavoro
