#include "conversion/ConvertLogFile.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/Failures.h"
#include "conversion/LineRecognition.h"
#include "conversion/LogInput.h"
#include "conversion/LogReader.h"
#include "conversion/MailOutput.h"
#include "conversion/MessageFile.h"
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

// Thrown by the progress callback's refusal, caught at the top of the run.
struct RunCancelled {};

// The log's bytes, with the progress callback told of every read.
class WatchedSource : public ByteSource {
 public:
  WatchedSource(FileByteSource& source, const ConversionRequest& request)
      : source_(source), progress_(request.progress), size_(source.Size()) {
    // A log that sends nothing for a while (a pipe) is asked about too.
    source.WhileWaiting([this] { Report(); });
  }

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t got = source_.Read(buffer, size);
    read_ += got;
    Report();
    return got;
  }

 private:
  // Tells the progress callback how far the run is; its refusal stops it.
  void Report() const {
    if (progress_ && !progress_(read_, size_)) throw RunCancelled{};
  }

  FileByteSource& source_;
  const std::function<bool(std::uint64_t, std::uint64_t)>& progress_;
  const std::uint64_t size_;
  std::uint64_t read_ = 0;
};
// The start of a line, and whether the reader holds more of it.
struct LineStart {
  std::string_view bytes;
  bool cut = false;
};

// Names of the run's messages (file and Message-Id). A number seen again in
// the same run gets "-2", "-3", ... so that no message of the log is lost.
class MessageFileNames {
 public:
  MessageFileNames() : uses_(100000, 0) {}

  std::string Next(std::string_view number) {
    std::size_t index = 0;
    for (char digit : number) index = index * 10 + static_cast<std::size_t>(digit - '0');
    const std::uint32_t use = ++uses_[index];
    std::string stem(number);
    if (use > 1) stem += "-" + DecimalText(use);
    return stem;
  }

 private:
  std::vector<std::uint32_t> uses_;
};

// Splits the lines of one log into message files.
class LogSplitter {
 public:
  LogSplitter(const ConversionRequest& request, LogReader& reader,
              std::optional<FileIdentity> logIdentity)
      : request_(request), reader_(reader), output_(request, logIdentity) {}

  ConversionResult Run() {
    if (!FindFirstHeader()) return NotALog{};
    while (!reader_.AtEnd()) {
      if (CopyPlainText()) continue;
      LineStart line = NextLine();
      if (IsHeaderLine(line.bytes, shortNumbering_) && HoldWhole(line)) {
        if (std::optional<BadDate> bad = HandleHeaderLine(line.bytes)) {
          // The messages before it are whole and stay.
          output_.Finish();
          return *bad;
        }
      } else {
        WriteText(line);
      }
    }
    output_.Finish();
    // Header lines that were never followed by a date line make no message.
    if (count_ == 0) return NotALog{};
    return MessagesWritten{count_, request_.outputFolder, request_.format, request_.encoding,
                           output_.Written()};
  }

  // Stops the run part way: the message being written goes, the ones before
  // it stay whole; their count.
  std::size_t Stop() {
    const std::size_t whole = count_ - (output_.InMessage() ? 1 : 0);
    output_.StopAtWholeMessage();
    return whole;
  }

 private:
  // Skips everything before the first header line; false when the log ends
  // before a line after it.
  bool FindFirstHeader() {
    LineStart line;
    for (;;) {
      line = ReadLineStart();
      if (IsHeaderLine(line.bytes, shortNumbering_) && HoldWhole(line)) break;
      SkipRest(line);
      if (reader_.AtEnd()) return false;
    }
    // Held whole now: the reader is asked whether it is at end next.
    foundHeader_ = line.bytes;
    return !reader_.AtEnd();
  }

  LineStart ReadLineStart() {
    LineStart line;
    line.bytes = reader_.ReadLine(std::max(request_.heldLineLength, kShortestHeldLine), line.cut);
    return line;
  }

  // The one place that decides which line is handled next: the header line
  // that FindFirstHeader stopped at, then the log's lines in order.
  LineStart NextLine() {
    if (foundHeader_) return {*std::exchange(foundHeader_, std::nullopt), false};
    return ReadLineStart();
  }

  // A header-shaped line is held whole, since whether it is text depends on
  // the line after it: true, with `line` now all of it. But a line longer
  // than any header the program writes is text, read on in pieces so that
  // memory stays flat: false, with `line` the part read so far.
  bool HoldWhole(LineStart& line) {
    if (!line.cut) return line.bytes.size() <= kLongestHeaderLine;
    heldLine_.assign(line.bytes);
    bool last = false;
    while (!last && heldLine_.size() <= kLongestHeaderLine) heldLine_ += reader_.ReadMore(last);
    line = {heldLine_, !last};
    return last && heldLine_.size() <= kLongestHeaderLine;
  }

  void SkipRest(const LineStart& line) {
    for (bool last = !line.cut; !last;) reader_.ReadMore(last);
  }

  // Most of a log is message text that is copied unchanged: take it in runs
  // rather than line by line. False when the next line needs a look of its own.
  bool CopyPlainText() {
    if (foundHeader_ || !output_.InMessage()) return false;
    const std::string_view plain = reader_.TakePlainLines();
    if (plain.empty()) return false;
    output_.Text(plain);
    return true;
  }

  // A header line starts a message when a date line follows it.
  std::optional<BadDate> HandleHeaderLine(std::string_view line) {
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
    values.messageStem = fileNames_.Next(values.header.number);
    output_.Begin(std::move(head));
    ++count_;
    // The date line itself is never copied.
    return std::nullopt;
  }

  // A header line without its date line is text, and so is the line after
  // it, which is not tested as a header line again.
  void TextAfterHeaderWithoutDate(const LineStart& next) {
    WriteText({savedHeader_, false});
    WriteText(next);
  }

  // Text before the first message file has no message to go to.
  void WriteText(const LineStart& line) {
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

  const ConversionRequest& request_;
  LogReader& reader_;
  MailOutput output_;
  const int currentYear_ = CurrentLocalYear();
  MessageFileNames fileNames_;
  std::size_t count_ = 0;
  bool shortNumbering_ = false;
  std::optional<std::string_view> foundHeader_;
  std::string savedHeader_;
  std::string heldLine_;   // a header-shaped line longer than the held length
  std::string rewritten_;  // a short-numbered header or date line in the long layout
};

}  // namespace

ConversionResult ConvertLogFile(const ConversionRequest& request) {
  try {
    CreateFolderIfMissing(request.outputFolder);
    FileByteSource file(request.logPath);
    WatchedSource watched(file, request);
    TranscodingSource source(watched, request.inputEncoding);
    LogReader reader(source);
    LogSplitter splitter(request, reader, file.Identity());
    try {
      const InputForm& form = source.Form();
      if (request.inputFormFound) request.inputFormFound(form);
      return splitter.Run();
    } catch (const RunCancelled&) {
      return Cancelled{splitter.Stop()};
    }
  } catch (const IoFailureError& failure) {
    return failure.Failure();
  }
}

}  // namespace pelavoro
