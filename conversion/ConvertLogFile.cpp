#include "conversion/ConvertLogFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/Failures.h"
#include "conversion/LineRecognition.h"
#include "conversion/LogReader.h"
#include "conversion/MailOutput.h"
#include "conversion/MessageFile.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

// A space followed by a backspace: an erased line left in the log by the
// terminal software, never copied.
constexpr std::string_view kErasedLine = " \b";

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
      const std::string_view line = NextLine();
      if (IsHeaderLine(line, shortNumbering_)) {
        if (std::optional<BadDate> bad = HandleHeaderLine(line)) {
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

 private:
  // Skips everything before the first header line; false when the log ends
  // before a line after it.
  bool FindFirstHeader() {
    std::string_view line;
    do {
      line = reader_.ReadLine();
    } while (!IsHeaderLine(line, shortNumbering_) && !reader_.AtEnd());
    if (reader_.AtEnd()) return false;
    foundHeader_ = line;
    return true;
  }

  // The one place that decides which line is handled next: the header line
  // that FindFirstHeader stopped at, then the log's lines in order.
  std::string_view NextLine() {
    if (foundHeader_) return *std::exchange(foundHeader_, std::nullopt);
    return reader_.ReadLine();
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
    std::string_view next = reader_.ReadLine();
    if (!IsDateLine(next)) {
      TextAfterHeaderWithoutDate(next);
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
    values.messageStem = fileNames_.Next(values.header.number);
    output_.Begin(head, request_.prefix);
    ++count_;
    // The date line itself is never copied.
    return std::nullopt;
  }

  // A header line without its date line is text, and so is the line after
  // it, which is not tested as a header line again.
  void TextAfterHeaderWithoutDate(std::string_view next) {
    WriteText(savedHeader_);
    WriteText(next);
  }

  // Text before the first message file has no message to go to.
  void WriteText(std::string_view line) {
    if (line != kErasedLine && output_.InMessage()) output_.TextLine(line);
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
  std::string rewritten_;  // a short-numbered header or date line in the long layout
};

}  // namespace

ConversionResult ConvertLogFile(const ConversionRequest& request) {
  try {
    CreateFolderIfMissing(request.outputFolder);
    FileByteSource source(request.logPath);
    LogReader reader(source);
    return LogSplitter(request, reader, source.Identity()).Run();
  } catch (const IoFailureError& failure) {
    return failure.Failure();
  }
}

}  // namespace pelavoro
