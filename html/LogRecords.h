// What is kept of a log's messages once they are read, until their pages
// are written: small records in memory, the bytes they point to in a spill.
// The collector fills them; the page writers only read them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "html/ShownDates.h"
#include "html/Threads.h"

namespace pelavoro {

// One message.
struct MessageRecord {
  // In the spill from spillAt on: its html up to its text, its subject, name
  // and member ID for the search, its row in the lists of messages (after
  // the link's start: its subject, the link's end, its name), and its text
  // (the log's bytes, lines apart by LF).
  std::uint64_t spillAt = 0;
  std::uint64_t textLength = 0;
  std::uint32_t headLength = 0;
  std::uint32_t searchHeadLength = 0;
  std::uint32_t rowLength = 0;
  // Where in its html the page of the message it answers goes (0: it
  // answers no message of the log's pages).
  std::uint32_t answerAt = 0;
  std::uint32_t answers = kNoMessage;
  std::uint32_t root = 0;  // its thread's first message
  PackedDate date = 0;
  // Its stem, its member ID (the log's bytes; empty: none) and for a
  // thread's first message its subject and name (html), one after the
  // other in LogRecords::texts.
  std::uint32_t textAt = 0;
  std::uint32_t subjectLength = 0;
  std::uint32_t nameLength = 0;
  std::uint8_t stemLength = 0;
  std::uint8_t memberLength = 0;

  std::uint64_t RowAt() const { return spillAt + headLength + searchHeadLength; }
  std::uint64_t TextAt() const { return RowAt() + rowLength; }
  std::uint64_t SpillEnd() const { return TextAt() + textLength; }
};

// A reply whose answer is in no page of the run: what it says of the
// number is known once the whole log is read.
struct UnansweredReply {
  std::uint32_t message = 0;
  std::uint32_t at = 0;  // where in its html the words go
  std::string number;
};

struct LogRecords {
  // What the log is called (UTF-8): the forum's name where its heading
  // line gives one, else its file's.
  std::string title;
  std::vector<MessageRecord> messages;
  std::string texts;                        // stems, and the subjects and names of first messages
  std::vector<UnansweredReply> unanswered;  // in log order
  EarlierMessages names;                    // every message, by its stem

  std::string_view Stem(std::uint32_t message) const {
    const MessageRecord& record = messages[message];
    return std::string_view(texts).substr(record.textAt, record.stemLength);
  }
  std::string_view MemberId(std::uint32_t message) const {
    const MessageRecord& record = messages[message];
    return std::string_view(texts).substr(record.textAt + record.stemLength, record.memberLength);
  }
  std::string_view Subject(std::uint32_t message) const {
    const MessageRecord& record = messages[message];
    return std::string_view(texts).substr(record.textAt + record.stemLength + record.memberLength,
                                          record.subjectLength);
  }
  std::string_view Name(std::uint32_t message) const {
    const MessageRecord& record = messages[message];
    return std::string_view(texts).substr(
        record.textAt + record.stemLength + record.memberLength + record.subjectLength,
        record.nameLength);
  }
  // The reply `message` when it answers no message of the run; null else.
  const UnansweredReply* UnansweredOf(std::uint32_t message) const {
    const auto reply = std::lower_bound(
        unanswered.begin(), unanswered.end(), message,
        [](const UnansweredReply& reply, std::uint32_t m) { return reply.message < m; });
    return reply != unanswered.end() && reply->message == message ? &*reply : nullptr;
  }
};

// Where the messages of the earlier logs of one log id in a run stand (a
// forum saved in several files): a reply in a later log links its answer
// in an earlier log's page. One log at a time, in run order.
class EarlierLogPages {
 public:
  // The message `stem` stands in the page `page` (a link from a page of
  // another log: "../forum/00001.html").
  void Add(std::string_view stem, std::uint32_t page) { pages_.emplace(std::string(stem), page); }
  std::uint32_t AddPage(std::string link) {
    links_.push_back(std::move(link));
    return static_cast<std::uint32_t>(links_.size() - 1);
  }
  // The page of `stem`; null when no earlier log has it.
  const std::string* Find(const std::string& stem) const {
    const auto found = pages_.find(stem);
    return found == pages_.end() ? nullptr : &links_[found->second];
  }

 private:
  std::unordered_map<std::string, std::uint32_t> pages_;
  std::vector<std::string> links_;
};

}  // namespace pelavoro
