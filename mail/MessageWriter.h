// Writes mail files through one buffer, whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file/FileFailure.h"
#include "file/FileHandle.h"
#include "mail/OutputFolder.h"
#include "text/ByteBuffer.h"

namespace pelavoro {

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
  // The same, only when the name is free: false (nothing opened) when
  // anything has it.
  bool OpenIfFree(const OutputFolder& folder, std::string_view name);
  // Creates a file with no name yet in `folder`, where the system has such
  // files; false (nothing opened) where it has not. `name` is the file's
  // name in `folder` should it need one, and in failures' messages.
  bool OpenUnnamed(const OutputFolder& folder, std::string_view name);
  bool IsUnnamed() const { return unnamed_; }
  // Closes the unnamed file with its modification time set to `seconds`
  // and the name `to` in `target`, replacing a file of that name there: it
  // appears there whole or not at all.
  void CloseUnnamed(std::int64_t seconds, const OutputFolder& target, const std::string& to);
  bool IsOpen() const { return file_.IsOpen(); }
  void Write(std::string_view bytes);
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
  void MarkWhole() {
    mark_ = written_ + used_;
    ++marked_;
  }
  bool HasWhole() const { return mark_ > 0; }
  // Cuts the file back to the end of the last whole message.
  void CutToWhole();
  // After a failure: the file cut back to the last whole message known to be
  // written, and closed; false (and the file removed) when none is.
  bool LeaveWholeOnly() noexcept;
  // How many whole messages are surely in the file.
  std::size_t WholeWritten() const { return writtenMarked_; }

 private:
  void Flush();
  // Flushes, and cuts off what is left of an earlier, longer file.
  void FinishContent();
  // The file's path is put together only for the failure's message.
  // Forgets the file before, for `name` in `folder`.
  void StartFile(const OutputFolder& folder, std::string_view name);
  [[noreturn]] void Fail(FileAction action, int error) const;

  const OutputFolder* folder_ = nullptr;
  std::string name_;
  FileHandle file_;
  ByteBuffer buffer_;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;      // bytes written into the file so far
  std::uint64_t staleBytes_ = 0;   // length of the earlier file written over
  std::uint64_t mark_ = 0;         // end of the last whole message
  std::uint64_t writtenMark_ = 0;  // ... of those that are surely in the file
  bool unnamed_ = false;           // the file has no name yet
  std::size_t marked_ = 0;         // whole messages
  std::size_t writtenMarked_ = 0;  // ... surely in the file
};

}  // namespace pelavoro
