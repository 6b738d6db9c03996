// One Internet mail message file per posted message: its header block, the
// date and subject prefix that go into it, and the writer that puts it on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/LineRecognition.h"
#include "file/FileHandle.h"

namespace pelavoro {

// The online service's mail domain: a member's address is ID@domain.
inline constexpr std::string_view kMemberMailDomain = "niftyserve.or.jp";

// `prefix` with every marker "\#" replaced by `number`. A backslash that is
// the second byte of a double-byte character starts no marker.
std::string ExpandPrefix(std::string_view prefix, std::string_view number);

// A date and time of the log: Japan time, to the minute.
struct LogDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// The date text YY/MM/DD HH:MM read as a real date; two-digit years fall in
// the hundred years that start 50 years before `currentYear`.
std::optional<LogDate> ParseLogDate(std::string_view dateText, int currentYear);

// "14 Mar 1997 12:34:00": the mail date without its zone.
std::string MailDate(const LogDate& date);

// "Fri Mar 14 03:34:00 1997": the date of an mbox "From " line, the log's
// Japan time in UTC.
std::string MboxDate(const LogDate& date);

// The moment as seconds since 1970-01-01 00:00 UTC.
std::int64_t SecondsSinceEpoch(const LogDate& date);

// The date text YY/MM/DD HH:MM as a mail date without zone, such as
// "14 Mar 1997 12:34:00". Two-digit years fall in the hundred years that
// start 50 years before `currentYear`. nullopt when the text is no real
// date and time.
std::optional<std::string> ConvertLogDate(std::string_view dateText, int currentYear);

// The calendar year of the local time now.
int CurrentLocalYear();

struct MessageValues {
  HeaderValues header;
  // "NNNNN", or "NNNNN-k" for the k-th message with one number in a run;
  // names the file and the Message-Id. Empty: the number.
  std::string messageStem;
  std::string formattedDate;
  std::string replyNumber;  // empty when the message answers none
};

// The header block, every line ended by CR LF. An empty prefix means none.
std::string HeaderBlock(const MessageValues& values, std::string_view prefix);

// Creates `path` (one level) when it is missing. A folder that cannot be
// made shows up as the first file in it failing to be created.
void CreateFolderIfMissing(const std::filesystem::path& path);

// The folder that message files are created in, opened once so that each
// file is created by its name alone, without looking up the whole path again.
// A folder that cannot be opened fails when the first file is created.
class OutputFolder {
 public:
  // `keep` is a file never to be written, whatever name it has here (the log).
  explicit OutputFolder(std::filesystem::path path, std::optional<FileIdentity> keep = {});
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
  // Removes the file `name`, as far as it can; for cleaning up after a failure.
  void Remove(const std::string& name) const noexcept;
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
  std::optional<FileIdentity> PlainFileIdentity(const std::string& name) const;
  // Whether `file`, opened under a message file's name, may be written over
  // in place: a plain file of its own (one link), not the log. `staleBytes`
  // is then its length.
  bool IsEarlierRunFile(const FileHandle& file, std::uint64_t& staleBytes) const;

  friend class FolderLock;

  std::filesystem::path path_;
  FileHandle folder_;  // on Windows not held: files are named by full path
  int openError_ = 0;
  std::optional<FileIdentity> keep_;
};

// One run at a time writes into an output folder: two at once would mix
// their files. Held while it lives, by a hidden lock file in the folder that
// goes with it; a folder held by another run fails with a plain reason.
class FolderLock {
 public:
  explicit FolderLock(const OutputFolder& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  const OutputFolder& folder_;
  FileHandle file_;
};

// The lock file's name.
inline constexpr std::string_view kFolderLockName = ".pelavoro.lock";

// Writes message files one after another, through one buffer. A file is
// complete on disk once Close returns; the destructor removes a file left
// open by a failure, so that only whole files remain.
class MessageWriter {
 public:
  MessageWriter();
  ~MessageWriter();
  MessageWriter(const MessageWriter&) = delete;
  MessageWriter& operator=(const MessageWriter&) = delete;

  // Creates the file `name` in `folder`, replacing one of the same name;
  // a file still open is closed first. `folder` must outlive the writer.
  void Open(const OutputFolder& folder, std::string_view name);
  bool IsOpen() const { return file_.IsOpen(); }
  void Write(std::string_view bytes);
  // `line` followed by CR LF.
  void WriteLine(std::string_view line);
  void Close();
  // Closes the file with its modification time set to `seconds` since 1970.
  void Close(std::int64_t seconds);
  // Writes everything out and onto the disk, the file staying open.
  void Sync();
  // What the open file is.
  FileIdentity Identity() const;
  // Closes the file without writing what is buffered and removes it.
  void Abandon() noexcept;

  // For a file of many messages (an mbox): the end of a whole message.
  void MarkWhole() { mark_ = written_ + used_; }
  bool HasWhole() const { return mark_ > 0; }
  // Cuts the file back to the end of the last whole message.
  void CutToWhole();
  // After a failure: the file cut back to the last whole message known to be
  // written, and closed; false (and the file removed) when none is.
  bool CloseWholeOnly() noexcept;

 private:
  void Flush();
  // Flushes, and cuts off what is left of an earlier, longer file.
  void FinishContent();
  // The file's path is put together only for the failure's message.
  [[noreturn]] void Fail(const char* what, int error) const;

  const OutputFolder* folder_ = nullptr;
  std::string name_;
  FileHandle file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;      // bytes written into the file so far
  std::uint64_t staleBytes_ = 0;   // length of the earlier file written over
  std::uint64_t mark_ = 0;         // end of the last whole message
  std::uint64_t writtenMark_ = 0;  // ... of those that are surely in the file
};

}  // namespace pelavoro
