// Splits a log into lines. A line ends at CR, and an LF right after that CR
// belongs to the line end; a lone LF is an ordinary byte. The first byte 26
// (the old end-of-file mark) or the end of the file ends the input for good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file/FileHandle.h"
#include "text/ByteBuffer.h"

namespace pelavoro {

// Where the log's bytes come from, so that tests can feed the reader from
// memory. Read returns 0 only when no byte is left.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

class FileByteSource : public ByteSource {
 public:
  // Opens without waiting, even a FIFO that no one writes to yet.
  explicit FileByteSource(const std::filesystem::path& path);
  // At the end of a plain file, fails (FileAction::LogChanged) when the file
  // is not the one opened: cut short, grown or written to meanwhile, so that
  // no message cut at an arbitrary byte passes for whole.
  std::size_t Read(char* buffer, std::size_t size) override;
  // Called about every tenth of a second while a read waits for bytes (from
  // a pipe or FIFO); may throw to stop the wait.
  void WhileWaiting(std::function<void()> waiting) { waiting_ = std::move(waiting); }
  // The file's size when it is a plain file, else 0.
  std::uint64_t Size() const { return status_ && status_->plain ? status_->size : 0; }
  std::optional<FileIdentity> Identity() const {
    return status_ ? std::optional<FileIdentity>(status_->identity) : std::nullopt;
  }

 private:
  std::filesystem::path path_;
  FileHandle file_;
  // Looked at once, when opened: what the file is cannot change, and a plain
  // file's size and time then tell at its end whether it changed meanwhile.
  std::optional<FileStatus> status_;
  std::function<void()> waiting_;
  std::uint64_t position_ = 0;  // how far it has been read
};

class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::string_view bytes_;
};

class LogReader {
 public:
  static constexpr std::size_t kDefaultBufferSize = 256 * 1024;

  explicit LogReader(ByteSource& source, std::size_t bufferSize = kDefaultBufferSize);

  // True when the next unread byte is 26 or no byte is left. May read ahead;
  // consumes no line.
  bool AtEnd();

  // The next line, without its end; valid until the next call of ReadLine,
  // ReadMore or TakePlainLines.
  // At the end of the input the line is empty; that is no failure.
  std::string_view ReadLine();

  // The next line as ReadLine gives it, but of a line longer than `limit`
  // only its start (at least `limit` bytes, less than `limit` + the buffer
  // size), with `cut` set: the rest then comes from ReadMore, so that no
  // line is ever held whole.
  std::string_view ReadLine(std::size_t limit, bool& cut);

  // The next piece of a line that ReadLine cut; `last` is set with the
  // piece that ends the line. Valid until the next call.
  std::string_view ReadMore(bool& last);

  // The longest run of whole lines ahead, taken with their CR LF ends, in
  // which no line starts with a digit (so none can start a message) and none
  // is an erased line (a space and a backspace). Such lines go into a message
  // file exactly as they stand in the log, so a run of them is copied in one
  // piece. Empty when the next line is not such a line. Valid until the next
  // call of ReadLine or TakePlainLines.
  std::string_view TakePlainLines();
  // The longest line that the last TakePlainLines handed out, without its end.
  std::size_t LongestTakenLine() const { return longestTaken_; }

  // How many lines ReadLine and TakePlainLines have handed out: the number
  // of the last line read, counted from 1.
  std::uint64_t LinesRead() const { return linesRead_; }

 private:
  // Makes at least one unread byte available; false at the end of the file.
  bool HasUnreadByte();

  const char* Buffer() const { return buffers_[current_].data(); }

  ByteSource& source_;
  // Two buffers: a line handed out from one stays valid while AtEnd reads
  // ahead into the other, however many short reads that takes, so lines
  // need no copy.
  ByteBuffer buffers_[2];
  int current_ = 0;
  int handedOut_ = 0;  // the buffer of the last line handed out
  std::string spill_;  // a line that runs across a refill
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  // Where the first byte 26 of the buffer is, or end_ when it holds none:
  // found once per refill rather than once per line.
  std::size_t endMark_ = 0;
  std::uint64_t linesRead_ = 0;
  std::size_t longestTaken_ = 0;
  bool midLine_ = false;  // a cut line's rest is still to be read
  bool ended_ = false;
  // The last line ended with CR: an LF that follows still belongs to it.
  bool lineFeedMayFollow_ = false;
};

}  // namespace pelavoro
