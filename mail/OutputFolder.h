// The folder a run writes into, opened once, and the lock that keeps a
// second run out of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "file/FileHandle.h"

namespace pelavoro {

// Creates `path` (one level) when it is missing. A folder that cannot be
// made is said with its reason.
void CreateFolderIfMissing(const std::filesystem::path& path);

// The folder that message files are created in, opened once so that each
// file is created by its name alone, without looking up the whole path again.
// A folder that cannot be opened fails when the first file is created.
class OutputFolder {
 public:
  // `log` is a file never to be written, whatever name it has here (the
  // log being converted).
  explicit OutputFolder(std::filesystem::path path, std::optional<FileIdentity> log = {});
  // The folder `name` inside `parent`, created when missing. It must be a
  // real folder there: a link of that name is not followed but fails.
  OutputFolder(const OutputFolder& parent, const std::string& name);
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  // Opens the file `name` for writing as a plain file of its own. A file of
  // an earlier run is written over in place (cheaper than a new one; its
  // `staleBytes` are to be cut off once the new content is written);
  // anything else of that name (a link, a FIFO, a hard link, the log) is
  // replaced by a new file, never written through. Not open on failure.
  // Names are UTF-8 (on Linux the bytes of the name).
  FileHandle Create(const std::string& name, int& error, std::uint64_t& staleBytes) const;
  // Creates the file `name` only when the name is free: not open (error
  // IsAlreadyThere) when anything has it, which is then left as it is.
  FileHandle CreateIfFree(const std::string& name, int& error) const;
  // A new file of this folder that has no name yet, where the system has
  // such files (O_TMPFILE on Linux): it appears under a name only when
  // NameUnnamed gives it one, whole. Not open where the system has none, or
  // on any failure: a named file is then the way.
  FileHandle CreateUnnamed() const;
  // Gives the unnamed file `file` of this folder the name `to` in `target`;
  // the system's error number on failure (IsAlreadyThere when the name is
  // taken: it is never replaced here).
  int NameUnnamed(const FileHandle& file, const OutputFolder& target, const std::string& to) const;
  // Frees the name `name` for a new file, as Create does with a name taken
  // by anything but the log; the error number of a removal that failed.
  int FreeName(const std::string& name) const;
  // Removes the file `name`, as far as it can; for cleaning up after a failure.
  void Remove(const std::string& name) const noexcept;
  // Removes the folder `name` when it is empty (never a file or a link).
  void RemoveEmptyFolder(const std::string& name) const noexcept;
  // Whether this folder was made by this object (it was missing).
  bool Made() const { return made_; }
  // Renames the file `from` of this folder to `to` in `target`.
  void Rename(const std::string& from, const OutputFolder& target, const std::string& to) const;
  // The same, only while `from` is still the file `written` (the one the run
  // wrote): something else put in its place fails rather than going into
  // place.
  void RenameOwn(const std::string& from, const FileIdentity& written, const OutputFolder& target,
                 const std::string& to) const;
  // Puts everything written on the folder's file system on the disk.
  void SyncToDisk() const;
  const std::filesystem::path& Path() const { return path_; }

 private:
  // What the plain file `name` is; nullopt for anything else (a link is not
  // followed) or nothing.
  std::optional<FileStatus> PlainFileStatus(const std::string& name) const;
  std::optional<FileIdentity> PlainFileIdentity(const std::string& name) const {
    const std::optional<FileStatus> status = PlainFileStatus(name);
    return status ? std::optional<FileIdentity>(status->identity) : std::nullopt;
  }
  // Fails when `name` is the log's only name: the log is never removed.
  void RefuseTheLog(const std::string& name) const;
  // Whether `file`, opened under a message file's name, may be written over
  // in place: a plain file of its own (one link), not the log. `staleBytes`
  // is then its length.
  bool IsEarlierRunFile(const FileHandle& file, std::uint64_t& staleBytes) const;

  // What each system does for Create: open an existing file of the name
  // for writing without following a link or waiting on a FIFO; tell
  // whether the name is a folder; remove the name; create a new file that
  // must not exist yet. Errors are the system's numbers.
  FileHandle OpenExisting(const std::string& name, int& error) const;
  bool IsFolderName(const std::string& name, int openError) const;
  int RemoveName(const std::string& name) const;
  FileHandle CreateNew(const std::string& name, int& error) const;

  friend class FolderLock;

  std::filesystem::path path_;
  FileHandle folder_;  // on Windows not held: files are named by full path
  int openError_ = 0;
  bool made_ = false;
  std::optional<FileIdentity> log_;
  // False once unnamed files are found not to pay here.
  mutable std::optional<bool> namesUnnamed_;
};

// One run at a time writes into an output folder: two at once would mix
// their files. Held while it lives, by a hidden lock file in the folder that
// goes with it; a folder held by another run fails with a plain reason, and
// so does a lock file that is no plain file, is the user's own file, or
// cannot be opened or made (a read-only folder): a run never goes on
// without the lock, nor waits for it.
class FolderLock {
 public:
  // Fails (FolderInUse) also when another run holds the folder above, whose
  // places may lie here (HeldByAnotherRun); `aboveHeld`: this run holds that
  // lock itself.
  explicit FolderLock(const OutputFolder& folder, bool aboveHeld = false);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  // The folder above when another run holds it; empty: none does.
  static std::filesystem::path AboveHeldByAnother(const OutputFolder& folder, bool aboveHeld);

  const OutputFolder& folder_;
  FileHandle file_;
};

// Whether another run holds the lock of `folder` now, asked without taking
// it and without making a lock file there. A run into a folder holds its
// lock, then asks so of the folder above (whose run writes places in it),
// and a run over many logs asks so of each place it is to write into:
// whichever of two such runs comes second stops, with FolderInUse.
bool HeldByAnotherRun(const std::filesystem::path& folder);

// The lock file's name.
inline constexpr std::string_view kFolderLockName = ".pelavoro.lock";
// What a lock file holds: a file of that name holding anything else is the
// user's, never taken for a lock nor removed.
inline constexpr std::string_view kFolderLockText = "Pelavoro: a conversion is writing here\n";

// Reads the file `lock` from its start: true when it is empty (as an
// earlier version left it), false when it holds kFolderLockText; throws for
// a file that holds anything else (the user's).
bool IsEmptyLockFile(const FileHandle& lock, const std::filesystem::path& path);
// The same, and marks an empty file as a lock.
void TakeAsLockFile(const FileHandle& lock, const std::filesystem::path& path);

}  // namespace pelavoro
