/*
 * Feeds a log's bytes from a file or from memory and cuts them into lines, copying only those that
 * run across a refill. ReadLine, ReadMore and TakePlainLines reach their bytes through
 * HasUnreadByte, which refills a used-up buffer and drops the LF owed to the last CR. Views point
 * into a buffer or spill_, so handedOut_ must be set before the next refill picks a buffer. Once
 * ended_ is set, no more bytes are handed out.
 */
#include "log/LogReader.h"

#include "file/FileFailure.h"

#include <algorithm>
#include <cstring>

namespace pelavoro {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFileMark = 26;

}  // namespace

FileByteSource::FileByteSource(const std::filesystem::path& path) : path_(path) {
  int error = 0;
  file_ = OpenForReading(path, error, false);
  if (!file_.IsOpen()) ThrowIoFailure(FileAction::Open, path, error);
  status_ = StatusOf(file_);
}

std::size_t FileByteSource::Read(char* buffer, std::size_t size) {
  std::size_t got = 0;
  // A plain file never makes a read wait: no look for bytes first.
  const bool plain = status_ && status_->plain;
  const int error = plain ? ReadSome(file_, buffer, size, got)
                          : ReadWhenReady(file_, buffer, size, got, waiting_);
  if (error != 0) ThrowIoFailure(FileAction::Read, path_, error);
  position_ += got;
  // At the end, the bytes read must add up to the size seen at opening, and size and time must be
  // unchanged: a file of 1000 bytes that ends after 900 throws here.
  if (got == 0 && plain) {
    const std::optional<FileStatus> now = StatusOf(file_);
    if (position_ != status_->size || !now || now->size != status_->size ||
        now->modified != status_->modified) {
      ThrowIoFailure(FileAction::LogChanged, path_, 0);
    }
  }
  return got;
}

std::size_t MemoryByteSource::Read(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, bytes_.size());
  std::memcpy(buffer, bytes_.data(), count);
  bytes_.remove_prefix(count);
  return count;
}

// At least one byte each: a Read into a buffer of size 0 would return 0 and pass for the end of
// the log.
LogReader::LogReader(ByteSource& source, std::size_t bufferSize)
    : source_(source),
      buffers_{ByteBuffer(std::max<std::size_t>(bufferSize, 1)),
               ByteBuffer(std::max<std::size_t>(bufferSize, 1))} {}

bool LogReader::HasUnreadByte() {
  for (;;) {
    if (begin_ == end_) {
      // With handedOut_ 0 each refill lands in buffer 1, however many follow, so the view into
      // buffer 0 stays whole.
      current_ = handedOut_ ^ 1;
      ByteBuffer& buffer = buffers_[current_];
      begin_ = 0;
      end_ = source_.Read(buffer.data(), buffer.size());
      if (end_ == 0) return false;
      const void* mark = std::memchr(buffer.data(), kEndOfFileMark, end_);
      endMark_ = mark != nullptr
                     ? static_cast<std::size_t>(static_cast<const char*>(mark) - buffer.data())
                     : end_;
    }
    // The flag outlives a refill, so the LF is found even when its CR was the last byte of the
    // previous buffer. It is cleared first: of CR LF LF, the second LF stays a byte of the next
    // line.
    if (lineFeedMayFollow_) {
      lineFeedMayFollow_ = false;
      if (Buffer()[begin_] == kLineFeed) {
        ++begin_;
        continue;
      }
    }
    return true;
  }
}

bool LogReader::AtEnd() {
  if (!ended_ && (!HasUnreadByte() || Buffer()[begin_] == kEndOfFileMark)) ended_ = true;
  return ended_;
}

// With "ab", "cde" and "12" ahead, each ended by CR LF, this returns the first 9 bytes, counts two
// lines, sets longestTaken_ to 3 and stops at the digit.
std::string_view LogReader::TakePlainLines() {
  if (ended_ || !HasUnreadByte()) return {};
  const char* const start = Buffer() + begin_;
  const char* const limit = Buffer() + endMark_;
  const char* next = start;
  longestTaken_ = 0;
  while (next < limit && !(*next >= '0' && *next <= '9')) {
    const auto* carriageReturn = static_cast<const char*>(
        std::memchr(next, kCarriageReturn, static_cast<std::size_t>(limit - next)));
    // The LF must be in this buffer too, so that the run is whole here.
    if (carriageReturn == nullptr || carriageReturn + 1 >= limit ||
        carriageReturn[1] != kLineFeed) {
      break;
    }
    if (carriageReturn - next == 2 && next[0] == ' ' && next[1] == '\b') break;
    longestTaken_ = std::max(longestTaken_, static_cast<std::size_t>(carriageReturn - next));
    next = carriageReturn + 2;
    ++linesRead_;
  }
  begin_ += static_cast<std::size_t>(next - start);
  handedOut_ = current_;
  return {start, static_cast<std::size_t>(next - start)};
}

std::string_view LogReader::ReadLine() {
  bool cut = false;
  return ReadLine(std::string::npos, cut);
}

std::string_view LogReader::ReadLine(std::size_t limit, bool& cut) {
  spill_.clear();
  cut = false;
  if (!ended_) ++linesRead_;
  bool spilled = false;
  while (!ended_) {
    if (!HasUnreadByte()) {
      ended_ = true;
      break;
    }
    const char* start = Buffer() + begin_;
    const std::size_t available = endMark_ - begin_;
    const auto* carriageReturn =
        static_cast<const char*>(std::memchr(start, kCarriageReturn, available));
    const std::size_t length =
        carriageReturn != nullptr ? static_cast<std::size_t>(carriageReturn - start) : available;
    if (!spilled && length > limit) {
      // Only the line's start is handed out; ReadMore gives the rest.
      begin_ += limit;
      cut = midLine_ = true;
      handedOut_ = current_;
      return {start, limit};
    }
    if (carriageReturn != nullptr) {
      begin_ += length + 1;
      lineFeedMayFollow_ = true;
      if (!spilled) {
        handedOut_ = current_;
        return {start, length};
      }
      spill_.append(start, length);
      break;
    }
    begin_ = endMark_;
    if (endMark_ < end_) {
      // Nothing after the end-of-file mark is part of the log.
      ended_ = true;
      if (!spilled) {
        handedOut_ = current_;
        return {start, available};
      }
      spill_.append(start, available);
      break;
    }
    spill_.append(start, available);
    spilled = true;
    // The CR is not in sight yet, so even a line of exactly `limit` bytes can be cut: with limit 4
    // and "abcd" at the end of the buffer, a CR that comes next makes ReadMore return an empty
    // last piece.
    if (spill_.size() >= limit) {
      cut = midLine_ = true;
      break;
    }
  }
  return spill_;
}

std::string_view LogReader::ReadMore(bool& last) {
  last = true;
  // Call this only after a cut: without one, it ends the reader for good. When the log stops in
  // the middle of a cut line, the caller gets an empty piece with `last` set and can still finish
  // the line.
  if (!midLine_ || ended_ || !HasUnreadByte()) {
    midLine_ = false;
    ended_ = true;
    return {};
  }
  const char* start = Buffer() + begin_;
  const std::size_t available = endMark_ - begin_;
  handedOut_ = current_;
  const auto* carriageReturn =
      static_cast<const char*>(std::memchr(start, kCarriageReturn, available));
  if (carriageReturn != nullptr) {
    const auto length = static_cast<std::size_t>(carriageReturn - start);
    begin_ += length + 1;
    lineFeedMayFollow_ = true;
    midLine_ = false;
    return {start, length};
  }
  begin_ = endMark_;
  if (endMark_ < end_) {
    ended_ = true;
    midLine_ = false;
    return {start, available};
  }
  last = false;
  return {start, available};
}

}  // namespace pelavoro
