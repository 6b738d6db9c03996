#include "mail/StandardBody.h"

#include <algorithm>

#include "mail/FromQuoting.h"
#include "mail/LineEnds.h"
#include "text/Cp932Decoder.h"

namespace pelavoro {

StandardBody::StandardBody(MessageWriter& writer, std::string_view prefix, std::string_view logId,
                           std::string_view lineEnd, bool splitsAtFromLines)
    : writer_(writer),
      lineEnd_(lineEnd),
      lineFeedEnds_(lineEnd == "\n"),
      splitsAtFromLines_(splitsAtFromLines),
      header_(prefix, logId, lineEnd),
      quotedPrintableLine_(splitsAtFromLines) {}

void StandardBody::Begin(const MessageValues& values) {
  values_ = &values;
  headWritten_ = quotedPrintable_ = false;
  spool_.clear();
  longestLine_ = 0;
  fromLine_ = false;
  spoolLineFeeds_ = lineFeedEnds_;
}

void StandardBody::WriteHead(bool quotedPrintable) {
  quotedPrintable_ = quotedPrintable;
  headWritten_ = true;
  headBuffer_.clear();
  header_.Append(headBuffer_, *values_, quotedPrintable);
  writer_.Write(headBuffer_);
}

void StandardBody::Text(std::string_view lines, std::size_t longestLine) {
  if (headWritten_) {
    decodeBuffer_.clear();
    AppendCp932AsUtf8(decodeBuffer_, lines);
    Write(decodeBuffer_);
    return;
  }
  // Decoded straight into the spool. A byte of code page 932 takes at most
  // three in UTF-8, so only a line of more than a third of the 8bit limit
  // is measured again once decoded (and an mbox looks for "From " lines).
  const std::size_t start = spool_.size();
  if (!spoolLineFeeds_) {
    AppendCp932AsUtf8(spool_, lines);
  } else if (!AppendCp932AsUtf8WithLineFeeds(spool_, lines)) {
    // A lone LF inside a line: LF no longer tells the lines apart, so the
    // spool goes back to CR LF for the rest of the message (every LF in it
    // so far ended a line).
    spool_.resize(start);
    std::string withReturns;
    withReturns.reserve(spool_.size() + spool_.size() / 16);
    ForEachLine(spool_, "\n", [&withReturns](std::string_view line) {
      withReturns += line;
      withReturns += "\r\n";
    });
    spool_.swap(withReturns);
    spoolLineFeeds_ = false;
    AppendCp932AsUtf8(spool_, lines);
  }
  if (splitsAtFromLines_ && !fromLine_) fromLine_ = HoldsFromLine(lines);
  if (longestLine > kMaxEightBitLine / 3) {
    ForEachLine(
        std::string_view(spool_).substr(start), SpoolLineEnd(),
        [this](std::string_view line) { longestLine_ = std::max(longestLine_, line.size()); });
  }
  if (spool_.size() > kSpoolLimit) WriteSpool();
}

void StandardBody::WriteSpool() {
  // In an mbox a line read as "From " goes quoted-printable, as "=46rom ":
  // every reader shows it exactly, with no ">" left to undo.
  WriteHead(longestLine_ > kMaxEightBitLine || spool_.size() > kSpoolLimit || fromLine_);
  if (spoolLineFeeds_) {
    WriteLineFeedLines(spool_);
  } else {
    Write(spool_);
  }
  spool_.clear();
}

void StandardBody::AppendPhysicalLine(std::string& out, std::string_view physical) {
  // A quoted-printable line of an mbox never starts with "F" or ">" (both
  // are escaped there), so none needs quoting.
  out += physical;
  out += lineEnd_;
}

void StandardBody::Write(std::string_view lines) {
  if (!quotedPrintable_ && !splitsAtFromLines_ && lineEnd_ == "\r\n") {
    writer_.Write(lines);
    return;
  }
  // Lines are put together in one piece and written at once.
  std::string& out = emitBuffer_;
  out.clear();
  if (!quotedPrintable_) {
    AppendWithLineFeeds(out, lines, splitsAtFromLines_);
  } else {
    const auto put = [&](std::string_view physical) { AppendPhysicalLine(out, physical); };
    ForEachLine(lines, [&](std::string_view line) { quotedPrintableLine_.Add(line, true, put); });
  }
  writer_.Write(out);
}

void StandardBody::WriteLineFeedLines(std::string_view lines) {
  // 8bit text is in the store's form already: a line an mbox reader would
  // take for "From " sends the message quoted-printable.
  if (!quotedPrintable_) {
    writer_.Write(lines);
    return;
  }
  std::string& out = emitBuffer_;
  out.clear();
  const auto put = [&](std::string_view physical) { AppendPhysicalLine(out, physical); };
  ForEachLine(lines, "\n",
              [&](std::string_view line) { quotedPrintableLine_.Add(line, true, put); });
  writer_.Write(out);
}

void StandardBody::TextPiece(std::string_view piece, bool last) {
  // A line this long is over the 8bit limit: the head goes out now, and the
  // text quoted-printable.
  if (!headWritten_) {
    longestLine_ = std::max(longestLine_, kMaxEightBitLine + 1);
    WriteSpool();
  }
  // A character cut between two pieces waits for its second byte.
  std::string& bytes = pieceBuffer_;
  bytes.swap(carry_);
  carry_.clear();
  bytes += piece;
  if (!last) {
    const std::size_t whole = WithoutCutCharacter(bytes).size();
    carry_.assign(bytes, whole, std::string::npos);
    bytes.resize(whole);
  }
  decodeBuffer_.clear();
  AppendCp932AsUtf8(decodeBuffer_, bytes);
  std::string& out = emitBuffer_;
  out.clear();
  quotedPrintableLine_.Add(decodeBuffer_, last,
                           [&](std::string_view physical) { AppendPhysicalLine(out, physical); });
  writer_.Write(out);
}

void StandardBody::End() {
  if (!headWritten_) WriteSpool();
}

}  // namespace pelavoro
