// The names a run's messages go by (their files and Message-Ids): the
// message number, with "-2", "-3", ... for a number that comes again, so
// that no message is lost. A reply names the latest message before it with
// the number it answers.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "messages/Message.h"

namespace pelavoro {

// Names the messages of one log as the splitter finds them.
class MessageNaming {
 public:
  virtual ~MessageNaming() = default;
  // Names the next message, whose header and date are in `values`: its
  // `messageStem` (left empty when the name waits for its text) and the
  // name of the message it answers.
  virtual void Name(MessageValues& values) = 0;
  // Whether TextEnded is to be called.
  virtual bool WantsText() const { return false; }
  // The message named last has ended, its text hashed to `text`: names it
  // now if it waited, with `inEarlierLog` when an earlier log had it whole.
  virtual void TextEnded(MessageValues&, std::uint64_t /*text*/) {}
};

// The names within one log: a number seen again in the log gets "-2", ...
class MessageNames : public MessageNaming {
 public:
  MessageNames() : seen_(kNumbers, false) {}
  void Name(MessageValues& values) override;
  std::string Next(std::string_view number);

  static constexpr std::size_t kNumbers = 100000;  // five digits

 private:
  // Most numbers come once: a bit each; the count of each number's uses
  // only once a number comes again, then one for every number, so that a
  // log whose numbers all repeat holds no more than 400 KB for them.
  std::vector<bool> seen_;
  std::vector<std::uint32_t> uses_;
};

// The names across the logs of one log id in a run (logs of one forum saved
// in several files): their Message-Ids share one space. A message an earlier
// log had whole (the same member, date, subject and text: the logs overlap)
// is named as it was there; any other message whose number an earlier log
// used gets an id of its own, as a number repeated within a log does. Holds
// 12 bytes a message.
class SharedMessageNames {
 public:
  SharedMessageNames();

  // The naming of the next log of the id; one log at a time, in run order.
  class NamesOfOneLog : public MessageNaming {
   public:
    explicit NamesOfOneLog(SharedMessageNames& shared);
    void Name(MessageValues& values) override;
    bool WantsText() const override { return true; }
    void TextEnded(MessageValues& values, std::uint64_t text) override;

   private:
    SharedMessageNames& shared_;
    // Uses before this one are earlier logs'.
    const std::uint32_t logStart_;
    std::vector<bool> seen_;     // numbers seen in this log
    std::vector<bool> matched_;  // earlier logs' uses this log had whole
    // The message named last.
    std::uint32_t number_ = 0;
    std::uint64_t head_ = 0;
    std::uint32_t use_ = 0;  // its use, when named at once
    bool waits_ = false;     // for its text
    bool again_ = false;     // its number came before in this log
  };

  // Messages named with "-k" because an earlier log had their number for
  // another message.
  std::size_t OwnIds() const { return ownIds_; }
  // Messages an earlier log already had whole.
  std::size_t Repeated() const { return repeated_; }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // One message named: what it is (member, date, subject and text), and
  // the next use of its number.
  struct Use {
    std::uint32_t low = 0, high = 0;
    std::uint32_t next = kNone;
    std::uint64_t Message() const { return (static_cast<std::uint64_t>(high) << 32) | low; }
  };
  // A new use of `number`; its index.
  std::uint32_t Add(std::uint32_t number);
  // The name of the latest message with the number `reply` (empty: none).
  std::string Latest(const std::string& reply) const;

  // By number: its first and last use, its uses so far, the k of its
  // latest message.
  std::vector<std::uint32_t> first_, last_, count_, latest_;
  std::deque<Use> uses_;  // in blocks: no copy of all as it grows
  std::size_t ownIds_ = 0;
  std::size_t repeated_ = 0;
};

}  // namespace pelavoro
