// The messages of standard Internet mail: the log's text decoded to UTF-8,
// 8bit or, where a line is too long for it (or an mbox reader would split
// at one), quoted-printable. The transfer encoding is chosen from the text,
// so the text waits before the header block is written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mail/BodyWriter.h"
#include "mail/MessageWriter.h"
#include "mail/QuotedPrintable.h"
#include "mail/StandardHeader.h"

namespace pelavoro {

class StandardBody : public BodyWriter {
 public:
  // `prefix` is UTF-8, made fit by PrefixText; `logId` is escaped;
  // `lineEnd` is the store's; `splitsAtFromLines`: the store is read by a
  // reader that splits at "From " lines.
  StandardBody(MessageWriter& writer, std::string_view prefix, std::string_view logId,
               std::string_view lineEnd, bool splitsAtFromLines);

  void Begin(const MessageValues& values) override;
  void Text(std::string_view lines, std::size_t longestLine) override;
  void TextPiece(std::string_view piece, bool last) override;
  void End() override;

 private:
  // Longest line that 8bit text may hold, line end not counted.
  static constexpr std::size_t kMaxEightBitLine = 998;
  // Text held back before the head is written; a longer message goes
  // quoted-printable, whatever its lines, so that memory stays flat.
  static constexpr std::size_t kSpoolLimit = 1024 * 1024;

  // The body's transfer encoding is chosen here, once per message.
  void WriteHead(bool quotedPrintable);
  void WriteSpool();
  void Write(std::string_view lines);
  // The same for the spool's lines when they are LF ended already.
  void WriteLineFeedLines(std::string_view lines);
  std::string_view SpoolLineEnd() const { return spoolLineFeeds_ ? "\n" : "\r\n"; }
  // A quoted-printable line as the output has it, with its line end.
  void AppendPhysicalLine(std::string& out, std::string_view physical);

  MessageWriter& writer_;
  const std::string_view lineEnd_;
  const bool lineFeedEnds_;
  const bool splitsAtFromLines_;
  StandardHeaderWriter header_;
  const MessageValues* values_ = nullptr;
  bool headWritten_ = false;
  bool quotedPrintable_ = false;
  // UTF-8 text waits here (in CR LF lines) until the message ends or grows
  // too large, so that its transfer encoding can be chosen before the head.
  std::string spool_;
  std::size_t longestLine_ = 0;
  bool fromLine_ = false;  // the text holds a line an mbox reader reads as "From "
  // The spool's lines end in LF, decoded so in one pass for a store of LF
  // line ends; CR LF once a lone LF has come.
  bool spoolLineFeeds_ = false;
  // Reused from line to line, so that text costs no allocation per line.
  std::string headBuffer_;
  std::string decodeBuffer_;
  std::string emitBuffer_;
  std::string pieceBuffer_;
  std::string carry_;  // half a character at the end of the last piece
  QuotedPrintableLine quotedPrintableLine_;
};

}  // namespace pelavoro
