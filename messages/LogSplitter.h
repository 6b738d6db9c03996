// Splits the lines of a log into its posted messages: a header line
// followed by a date line starts one, the lines up to the next are its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "log/LogReader.h"
#include "messages/Message.h"

namespace pelavoro {

// Where the messages go, as the splitter finds them.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // The first line with text before the log's first message (where a log
  // names its forum), once, before that message begins; the text before
  // the first message is no message's.
  virtual void LogHeading(std::string_view /*line*/) {}
  // Ends the message before, if any, and starts this one.
  virtual void Begin(MessageHead head) = 0;
  virtual bool InMessage() const = 0;
  // Whole lines of the log, each ended by CR LF, as text of the message;
  // `longestLine` is the length of the longest, without its end.
  virtual void Text(std::string_view lines, std::size_t longestLine) = 0;
  // One line of the log, without its end, as text of the message.
  virtual void TextLine(std::string_view line) = 0;
  // A line of the log too long to be held, in pieces: `first` with its
  // start, `last` with its end.
  virtual void TextPiece(std::string_view piece, bool first, bool last) = 0;
  // Ends the last message and puts everything in its place.
  virtual void Finish() = 0;
  // Stops part way: the message being written goes, the whole ones before
  // it stay in their place.
  virtual void Stop() = 0;
  // Ends the message being written, which is whole (the one after it has
  // begun and waits for its name), so that a Stop keeps it too.
  virtual void EndWholeMessage() {}
};

// What splitting a log came to: `count` messages, the last whole ones
// before `badDate` when a date stopped it. No message and no bad date: the
// input is no log.
struct SplitOutcome {
  std::size_t count = 0;
  std::optional<BadDate> badDate;
};

class LogSplitter {
 public:
  // `heldLineLength`: the longest part of a line held in memory. The
  // messages come to `sink` unnamed (see NamingSink).
  LogSplitter(LogReader& reader, MessageSink& sink, std::size_t heldLineLength);

  SplitOutcome Run();
  // Stops the run part way: the message being written goes, the ones before
  // it stay whole; their count.
  std::size_t Stop();

 private:
  struct LineStart {
    std::string_view bytes;
    bool cut = false;
  };

  bool FindFirstHeader();
  LineStart ReadLineStart();
  LineStart NextLine();
  bool HoldWhole(LineStart& line);
  void SkipRest(const LineStart& line);
  bool CopyPlainText();
  std::optional<BadDate> HandleHeaderLine(std::string_view line);
  void TextAfterHeaderWithoutDate(const LineStart& next);
  void WriteText(const LineStart& line);

  LogReader& reader_;
  MessageSink& output_;
  const std::size_t heldLineLength_;
  const int currentYear_ = CurrentLocalYear();
  std::size_t count_ = 0;
  bool shortNumbering_ = false;
  std::optional<std::string_view> foundHeader_;
  std::string savedHeader_;
  std::string heldLine_;   // a header-shaped line longer than the held length
  std::string rewritten_;  // a short-numbered header or date line in the long layout
};

}  // namespace pelavoro
