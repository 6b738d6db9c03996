// Collects a log's messages as the splitter gives them: a small record of
// each in memory, and its bytes (its html up to its text, its search entry
// up to its text, and its text as the log has it) in the spill, so that
// texts of any size cost no memory until their pages are written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "html/LogRecords.h"
#include "html/Spill.h"
#include "messages/LogSplitter.h"
#include "messages/Message.h"

namespace pelavoro {

class LogCollector : public MessageSink {
 public:
  // `title`: what the log is called until a heading line names its forum.
  // `earlier`: the pages of the earlier logs of its log id in the run, into
  // which its replies may link; null: none, and a message an earlier log
  // had whole is taken all the same.
  // `root`: from a page of the log to the site's top ("" or "../").
  LogCollector(Spill& spill, std::string title, std::string_view root,
               const EarlierLogPages* earlier);
  LogCollector(const LogCollector&) = delete;
  LogCollector& operator=(const LogCollector&) = delete;

  void LogHeading(std::string_view line) override;
  void Begin(MessageHead head) override;
  bool InMessage() const override { return inMessage_; }
  void Text(std::string_view lines, std::size_t longestLine) override;
  void TextLine(std::string_view line) override { AddLinePart(line, true, true); }
  void TextPiece(std::string_view piece, bool first, bool last) override {
    AddLinePart(piece, first, last);
  }
  // The last message is whole.
  void Finish() override;
  // The message being read goes: the log stopped in it.
  void Stop() override;
  void EndWholeMessage() override {
    if (inMessage_) EndMessage();
  }

  const LogRecords& Records() const { return records_; }

 private:
  // A part of a text line, `first` and `last` as the splitter tells them.
  void AddLinePart(std::string_view part, bool first, bool last);
  void EndMessage();

  Spill& spill_;
  const std::string root_;
  const EarlierLogPages* const earlier_;
  LogRecords records_;
  bool inMessage_ = false;
  // Text lines: empty ones wait until a line with text follows.
  bool textStarted_ = false;
  std::size_t breaksPending_ = 0;
  std::string buffer_, scratch_;
};

}  // namespace pelavoro
