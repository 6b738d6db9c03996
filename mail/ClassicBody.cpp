/*
 * Writes each message's header block and text through the MessageWriter, changing line ends and
 * quoting "From " lines only where the store needs it. Begin, Text and TextPiece each write at
 * once, so End has nothing left to do.
 */
#include "mail/ClassicBody.h"

#include <utility>

#include "mail/ClassicHeader.h"
#include "mail/LineEnds.h"

namespace pelavoro {
namespace {

constexpr std::string_view kCrLf = "\r\n";

}  // namespace

// Only a view of `lineEnd` is kept, so its characters must outlive this object.
ClassicBody::ClassicBody(MessageWriter& writer, std::string prefix, std::string_view lineEnd,
                         bool quoteFromLines)
    : writer_(writer),
      prefix_(std::move(prefix)),
      lineEnd_(lineEnd),
      quoteFromLines_(quoteFromLines),
      bytesAsTheyAre_(lineEnd == kCrLf && !quoteFromLines) {}

void ClassicBody::Begin(const MessageValues& values) {
  headBuffer_.clear();
  AppendHeaderBlock(headBuffer_, values, prefix_);
  if (lineEnd_ == kCrLf) {
    writer_.Write(headBuffer_);
    return;
  }
  emitBuffer_.clear();
  AppendWithLineFeeds(emitBuffer_, headBuffer_, false);
  writer_.Write(emitBuffer_);
}

void ClassicBody::Text(std::string_view lines, std::size_t) {
  if (bytesAsTheyAre_) {
    writer_.Write(lines);
    return;
  }
  // Lines are put together in one piece and written at once.
  emitBuffer_.clear();
  AppendWithLineFeeds(emitBuffer_, lines, quoteFromLines_);
  writer_.Write(emitBuffer_);
}

void ClassicBody::TextPiece(std::string_view piece, bool last) {
  if (!quoteFromLines_) {
    writer_.Write(piece);
    if (last) writer_.Write(lineEnd_);
    return;
  }
  emitBuffer_.clear();
  // The quoter keeps its state between calls: a line cut into "Fro" and "m x" still goes out as
  // ">From x".
  fromQuoter_.Add(piece, emitBuffer_);
  if (last) {
    fromQuoter_.EndLine(emitBuffer_);
    emitBuffer_ += lineEnd_;
  }
  writer_.Write(emitBuffer_);
}

}  // namespace pelavoro
