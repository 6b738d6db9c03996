/*
 * Carries out the same file operations with Win32 calls. Paths go through LongPathForm before they
 * are given to such a call, and failures come back as GetLastError numbers, the ones that
 * IsNotFound, IsAlreadyThere and ErrorText expect. INVALID_HANDLE_VALUE is -1 as a number, so a
 * failed CreateFileW turns into a FileHandle that is not open. ReplaceFileContents relies on the
 * order of its steps: write, flush, close, then move over the target.
 */
#include <windows.h>

#include <algorithm>
#include <memory>
#include <random>
#include <type_traits>

#include "file/FileHandle.h"
#include "file/PathText.h"

namespace pelavoro {
namespace {

HANDLE HandleOf(const FileHandle& file) { return reinterpret_cast<HANDLE>(file.Get()); }

FileHandle::Native NativeOf(HANDLE handle) { return reinterpret_cast<FileHandle::Native>(handle); }

// FormatMessageW allocates the buffer that ErrorText asks for with LocalAlloc, so it has to go
// back through LocalFree.
struct LocalBufferFree {
  void operator()(wchar_t* buffer) const { ::LocalFree(buffer); }
};

// The number is kept per thread and a later system call may replace it, so it is read right after
// the call that failed.
int LastError() { return static_cast<int>(::GetLastError()); }

// ReadFile and WriteFile take at most a DWORD of bytes at a time.
constexpr std::size_t kLargestPiece = 1u << 30;

}  // namespace

std::filesystem::path LongPathForm(const std::filesystem::path& path) {
  // Room for a file name after a folder's path: CreateDirectoryW stops at 248.
  constexpr std::size_t kShortEnough = 240;
  const std::wstring& text = path.native();
  // A path that has the prefix already is returned as it is, so a second pass changes nothing.
  if (text.size() < kShortEnough || text.starts_with(L"\\\\?\\")) return path;
  std::error_code unknown;
  std::filesystem::path whole = std::filesystem::absolute(path, unknown);
  if (unknown) whole = path;
  // The \\?\ form is passed on as it is: no "/", ".", ".." of its own.
  const std::wstring normal = whole.lexically_normal().make_preferred().native();
  // A share's two leading backslashes give way to the UNC prefix: \\server\share\x becomes
  // \\?\UNC\server\share\x, while C:\a\x becomes \\?\C:\a\x.
  if (normal.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + normal.substr(2);
  return L"\\\\?\\" + normal;
}

bool ListFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path>& names,
                int& error) {
  // A search handle is closed with FindClose, not CloseHandle, so FileHandle cannot own it.
  struct FindHandleClose {
    void operator()(HANDLE find) const { ::FindClose(find); }
  };
  const std::wstring pattern = (LongPathForm(folder) / L"*").native();
  WIN32_FIND_DATAW found{};
  const HANDLE first = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                          FindExSearchNameMatch, nullptr, 0);
  if (first == INVALID_HANDLE_VALUE) {
    error = LastError();
    // A drive's root has no "." and ".."; an empty one has nothing at all.
    if (error == ERROR_FILE_NOT_FOUND) error = 0;
    return error == 0;
  }
  const std::unique_ptr<std::remove_pointer_t<HANDLE>, FindHandleClose> find(first);
  // FindFirstFileExW has already filled `found` with the first entry, so the body runs before the
  // next one is asked for.
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.emplace_back(name);
  } while (::FindNextFileW(find.get(), &found));
  // FindNextFileW returns false at the end and on a failure alike; only the error number tells
  // them apart.
  error = LastError();
  if (error == ERROR_NO_MORE_FILES) error = 0;
  return error == 0;
}

int FileHandle::CloseNative(Native native) {
  return ::CloseHandle(reinterpret_cast<HANDLE>(native)) ? 0 : LastError();
}

std::optional<FileStatus> StatusOf(const FileHandle& file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(HandleOf(file), &information)) return std::nullopt;
  constexpr DWORD kNotPlain =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  FileStatus status;
  // The file's number comes in two halves of 32 bits. The high one is widened before the shift, as
  // a DWORD cannot be shifted by 32: high 1 and low 5 give 4294967301.
  status.identity = {information.dwVolumeSerialNumber,
                     (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
  status.plain = (information.dwFileAttributes & kNotPlain) == 0 &&
                 ::GetFileType(HandleOf(file)) == FILE_TYPE_DISK;
  status.links = information.nNumberOfLinks;
  status.size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  status.modified = (std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                    information.ftLastWriteTime.dwLowDateTime;
  return status;
}

// The last parameter has no name because it changes nothing here: ReadWhenReady leaves the waiting
// to the read itself.
FileHandle OpenForReading(const std::filesystem::path& path, int& error, bool) {
  // Others may go on writing or even delete the file while it is read, as
  // on Linux.
  const HANDLE handle = ::CreateFileW(LongPathForm(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  error = handle == INVALID_HANDLE_VALUE ? LastError() : 0;
  return FileHandle(NativeOf(handle));
}

int ReadSome(const FileHandle& file, char* buffer, std::size_t size, std::size_t& got) {
  DWORD read = 0;
  // The cap must come before the cast: a size of 4294967296 cast to DWORD would be 0, and the
  // empty read would look like the end of the file. A larger request is thus answered in part, and
  // the caller reads on until `got` is 0.
  if (!::ReadFile(HandleOf(file), buffer, static_cast<DWORD>(std::min(size, kLargestPiece)), &read,
                  nullptr)) {
    const DWORD error = ::GetLastError();
    // The writer of a pipe has gone: the end of what it sent.
    if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) return static_cast<int>(error);
    read = 0;
  }
  got = read;
  return 0;
}

int ReadAt(const FileHandle& file, std::uint64_t offset, char* buffer, std::size_t size,
           std::size_t& got) {
  // The OVERLAPPED carries the offset in two halves: 4294967301 becomes OffsetHigh 1 and Offset 5.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (!::ReadFile(HandleOf(file), buffer, static_cast<DWORD>(std::min(size, kLargestPiece)), &read,
                  &at)) {
    const DWORD error = ::GetLastError();
    // A read that starts at or past the end fails with ERROR_HANDLE_EOF when an offset is given;
    // it is turned into success with 0 bytes.
    if (error != ERROR_HANDLE_EOF) return static_cast<int>(error);
    read = 0;
  }
  got = read;
  return 0;
}

// The callback is not called on this system, so it cannot end the wait.
int ReadWhenReady(const FileHandle& file, char* buffer, std::size_t size, std::size_t& got,
                  const std::function<void()>&) {
  return ReadSome(file, buffer, size, got);
}

int WriteAll(const FileHandle& file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD put = 0;
    // At most 1 GiB goes out in one call, so 3 GiB take at least three rounds.
    if (!::WriteFile(HandleOf(file), bytes.data(),
                     static_cast<DWORD>(std::min(bytes.size(), kLargestPiece)), &put, nullptr)) {
      return LastError();
    }
    bytes.remove_prefix(put);
  }
  return 0;
}

int SyncFile(const FileHandle& file) {
  return ::FlushFileBuffers(HandleOf(file)) ? 0 : LastError();
}

int CutTo(const FileHandle& file, std::uint64_t length) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(length);
  // SetEndOfFile cuts at the file's current position, so the position is moved first. It stays at
  // `length` afterwards, and a following write continues from there.
  if (!::SetFilePointerEx(HandleOf(file), position, nullptr, FILE_BEGIN) ||
      !::SetEndOfFile(HandleOf(file))) {
    return LastError();
  }
  return 0;
}

int SetModificationTime(const FileHandle& file, std::int64_t seconds) {
  // FILETIME counts 100 ns from 1601-01-01, 11644473600 s before 1970.
  const auto ticks = static_cast<std::uint64_t>((seconds + 11644473600LL) * 10000000LL);
  FILETIME time{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  // The two null arguments leave the creation and access times as they are.
  return ::SetFileTime(HandleOf(file), nullptr, nullptr, &time) ? 0 : LastError();
}

int ReplaceFileContents(const std::filesystem::path& target, std::string_view contents) {
  // A new name of its own beside the target: made with CREATE_NEW, so an
  // existing file of that name is never written.
  std::random_device random;
  std::filesystem::path temporary;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Only a name that is already taken leads to another try with a new random number, up to 16 in
  // all; any other error ends the loop at once.
  for (int attempt = 0; attempt < 16 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = target;
    temporary += L"." + std::to_wstring(random()) + L".tmp";
    handle = ::CreateFileW(LongPathForm(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  FileHandle file(NativeOf(handle));
  int error = WriteAll(file, contents);
  // `handle` is still open here: `file` owns it and closes it only in the next step.
  if (error == 0 && !::FlushFileBuffers(handle)) error = LastError();
  // Closed before the move, because the file was opened without any sharing and could not be
  // renamed while open. An earlier error takes precedence over one from closing.
  if (const int closeError = file.Close(); error == 0) error = closeError;
  // MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk.
  if (error == 0 && !::MoveFileExW(LongPathForm(temporary).c_str(), LongPathForm(target).c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = LastError();
  }
  // Whichever step failed, the temporary file is removed and the target keeps its old contents.
  if (error != 0) ::DeleteFileW(LongPathForm(temporary).c_str());
  return error;
}

int CreateFolder(const std::filesystem::path& path) {
  if (::CreateDirectoryW(LongPathForm(path).c_str(), nullptr)) return 0;
  const int error = LastError();
  return error == ERROR_ALREADY_EXISTS ? 0 : error;
}

PathKind KindOfPath(const std::filesystem::path& path, bool followLink, std::uint64_t& size) {
  std::error_code error;
  // symlink_status looks at the link itself; what it leads to is looked up below, and only if
  // `followLink` asks for it.
  const std::filesystem::file_status own = std::filesystem::symlink_status(path, error);
  if (own.type() == std::filesystem::file_type::not_found) return PathKind::Missing;
  std::filesystem::file_status status = own;
  if (std::filesystem::is_symlink(own)) {
    if (!followLink) return PathKind::Link;
    status = std::filesystem::status(path, error);
  }
  switch (status.type()) {
    case std::filesystem::file_type::regular: {
      const std::uintmax_t bytes = std::filesystem::file_size(path, error);
      // A plain file whose size cannot be read still counts as a file, with size 0.
      size = error ? 0 : static_cast<std::uint64_t>(bytes);
      return PathKind::File;
    }
    case std::filesystem::file_type::directory:
      return PathKind::Folder;
    case std::filesystem::file_type::not_found:
      // A followed link that leads nowhere is reported as the link it is.
      return std::filesystem::is_symlink(own) ? PathKind::Link : PathKind::Missing;
    default:
      return PathKind::Other;
  }
}

bool IsReadOnlyFile(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(LongPathForm(path).c_str());
  // Folders are ruled out because the read-only attribute on a folder does not stop files from
  // being written into it.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Every thread of a process shares its handle table.
void TakeOwnFileTable() {}

bool IsNotFound(int error) {
  // The first number says that the last name is missing, the second that a folder on the way to it
  // is.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool IsAlreadyThere(int error) {
  // CreateFileW with CREATE_NEW reports a taken name with the first number, CreateDirectoryW with
  // the second.
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

std::string ErrorText(int error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the call stores the address of its own buffer in `text`, hence the cast
  // of &text. IGNORE_INSERTS leaves placeholders such as %1 as they stand, since no values are
  // passed for them.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  const std::unique_ptr<wchar_t, LocalBufferFree> owned(text);
  if (length == 0 || text == nullptr) return "Windows error " + std::to_string(error);
  std::wstring_view message(text, length);
  // System messages end in a full stop and a line break. Both are cut, so that IoFailureText can
  // add its clauses on the same line: "Access is denied.\r\n" becomes "Access is denied".
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.remove_suffix(1);
  }
  return Utf8OfWide(message);
}

// The colon counts because a drive may stand directly before a name, as in C:notes.txt.
std::string_view FolderSeparators() { return "\\/:"; }

}  // namespace pelavoro
