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
#include "messages/Message.h"

namespace pelavoro {

class LogCollector {
 public:
  // `title`: what the log is called until a heading line names its forum.
  // `earlier`: the pages of the earlier logs of its log id in the run, into
  // which its replies may link; null: none, and a message an earlier log
  // had whole is taken all the same.
  LogCollector(Spill& spill, std::string title, const EarlierLogPages* earlier);
  LogCollector(const LogCollector&) = delete;
  LogCollector& operator=(const LogCollector&) = delete;

  void LogHeading(std::string_view line);
  void Begin(const MessageHead& head);
  bool InMessage() const { return inMessage_; }
  // A part of a text line, `first` and `last` as the splitter tells them.
  void AddLinePart(std::string_view part, bool first, bool last);
  // The message being read is whole.
  void EndMessage();
  // The message being read goes: the log stopped in it.
  void DropMessage();

  const LogRecords& Records() const { return records_; }

 private:
  Spill& spill_;
  const EarlierLogPages* const earlier_;
  LogRecords records_;
  bool inMessage_ = false;
  // Text lines: empty ones wait until a line with text follows.
  bool textStarted_ = false;
  std::size_t breaksPending_ = 0;
  std::string buffer_, scratch_;
};

}  // namespace pelavoro
