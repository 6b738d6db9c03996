#include "messages/LogSplitter.h"

#include <algorithm>
#include <utility>

#include "messages/LineRecognition.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

// A space followed by a backspace: an erased line left in the log by the
// terminal software, never copied.
constexpr std::string_view kErasedLine = " \b";

// A header line needs its first 139 bytes and a date line its first 28; the
// rest of a longer line is copied or skipped in pieces, so that memory stays
// flat whatever the log.
constexpr std::size_t kShortestHeldLine = 140;
// Only the first 139 bytes of a header line are used; a longer one is
// still taken for a header up to this length.
constexpr std::size_t kLongestHeaderLine = 64 * 1024;

}  // namespace

LogSplitter::LogSplitter(LogReader& reader, MessageSink& sink, std::size_t heldLineLength)
    : reader_(reader),
      output_(sink),
      heldLineLength_(std::max(heldLineLength, kShortestHeldLine)) {}

SplitOutcome LogSplitter::Run() {
  if (!FindFirstHeader()) return {};
  while (!reader_.AtEnd()) {
    if (CopyPlainText()) continue;
    LineStart line = NextLine();
    if (IsHeaderLine(line.bytes, shortNumbering_) && HoldWhole(line)) {
      if (std::optional<BadDate> bad = HandleHeaderLine(line.bytes)) {
        // The messages before it are whole and stay.
        output_.Finish();
        return {count_, std::move(bad)};
      }
    } else {
      WriteText(line);
    }
  }
  output_.Finish();
  // Header lines that were never followed by a date line make no message.
  return {count_, std::nullopt};
}

std::size_t LogSplitter::Stop() {
  const std::size_t whole = count_ - (output_.InMessage() ? 1 : 0);
  output_.Stop();
  return whole;
}

// Skips everything before the first header line; false when the log ends
// before a line after it.
bool LogSplitter::FindFirstHeader() {
  LineStart line;
  bool headingTold = false;
  for (;;) {
    line = ReadLineStart();
    if (IsHeaderLine(line.bytes, shortNumbering_) && HoldWhole(line)) break;
    if (!headingTold && !line.cut &&
        line.bytes.find_first_not_of(" \t\r") != std::string_view::npos) {
      output_.LogHeading(line.bytes);
      headingTold = true;
    }
    SkipRest(line);
    if (reader_.AtEnd()) return false;
  }
  // Held whole now: the reader is asked whether it is at end next.
  foundHeader_ = line.bytes;
  return !reader_.AtEnd();
}

LogSplitter::LineStart LogSplitter::ReadLineStart() {
  LineStart line;
  line.bytes = reader_.ReadLine(heldLineLength_, line.cut);
  return line;
}

// The one place that decides which line is handled next: the header line
// that FindFirstHeader stopped at, then the log's lines in order.
LogSplitter::LineStart LogSplitter::NextLine() {
  if (foundHeader_) return {*std::exchange(foundHeader_, std::nullopt), false};
  return ReadLineStart();
}

// A header-shaped line is held whole, since whether it is text depends on
// the line after it: true, with `line` now all of it. But a line longer
// than any header the program writes is text, read on in pieces so that
// memory stays flat: false, with `line` the part read so far.
bool LogSplitter::HoldWhole(LineStart& line) {
  if (!line.cut) return line.bytes.size() <= kLongestHeaderLine;
  heldLine_.assign(line.bytes);
  bool last = false;
  while (!last && heldLine_.size() <= kLongestHeaderLine) heldLine_ += reader_.ReadMore(last);
  line = {heldLine_, !last};
  return last && heldLine_.size() <= kLongestHeaderLine;
}

void LogSplitter::SkipRest(const LineStart& line) {
  for (bool last = !line.cut; !last;) reader_.ReadMore(last);
}

// Most of a log is message text that is copied unchanged: take it in runs
// rather than line by line. False when the next line needs a look of its own.
bool LogSplitter::CopyPlainText() {
  if (foundHeader_ || !output_.InMessage()) return false;
  const std::string_view plain = reader_.TakePlainLines();
  if (plain.empty()) return false;
  output_.Text(plain, reader_.LongestTakenLine());
  return true;
}

// A header line starts a message when a date line follows it.
std::optional<BadDate> LogSplitter::HandleHeaderLine(std::string_view line) {
  if (shortNumbering_) {
    rewritten_ = NormalizeShortHeader(line);
    line = rewritten_;
  }
  MessageHead head;
  MessageValues& values = head.values;
  values.header = CutHeaderValues(line);
  savedHeader_.assign(line);
  const LineStart nextLine = ReadLineStart();
  std::string_view next = nextLine.bytes;
  if (!IsDateLine(next)) {
    TextAfterHeaderWithoutDate(nextLine);
    return std::nullopt;
  }
  if (shortNumbering_) {
    rewritten_ = WidenDateLine(next);
    next = rewritten_;
  }
  // The date comes first, so a bad date stops the run before its file.
  const std::optional<LogDate> date = ParseLogDate(DateText(next), currentYear_);
  if (!date) return BadDate{DateText(next), values.header.number, reader_.LinesRead()};
  head.date = *date;
  values.formattedDate = MailDate(*date);
  values.replyNumber = ReplyNumber(next);
  SkipRest(nextLine);  // after its values are taken: the pieces reuse its bytes
  output_.Begin(std::move(head));
  ++count_;
  // The date line itself is never copied.
  return std::nullopt;
}

// A header line without its date line is text, and so is the line after
// it, which is not tested as a header line again.
void LogSplitter::TextAfterHeaderWithoutDate(const LineStart& next) {
  WriteText({savedHeader_, false});
  WriteText(next);
}

// Text before the first message file has no message to go to.
void LogSplitter::WriteText(const LineStart& line) {
  if (!output_.InMessage()) {
    SkipRest(line);
  } else if (!line.cut) {
    if (line.bytes != kErasedLine) output_.TextLine(line.bytes);
  } else {
    output_.TextPiece(line.bytes, true, false);
    for (bool last = false; !last;) {
      const std::string_view piece = reader_.ReadMore(last);
      output_.TextPiece(piece, false, last);
    }
  }
}

}  // namespace pelavoro
