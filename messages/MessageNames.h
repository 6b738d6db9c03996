// The names a run's messages go by (their files and Message-Ids): the
// message number, with "-2", "-3", ... for a number that comes again, so
// that no message is lost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "messages/Message.h"

namespace pelavoro {

// Names the messages of one log as the splitter finds them.
class MessageNaming {
 public:
  virtual ~MessageNaming() = default;
  // Names the next message, whose header and date are in `values`: its
  // `messageStem`, and whether an earlier log had it.
  virtual void Name(MessageValues& values) = 0;
};

// The names within one log: a number seen again in the log gets "-2", ...
class MessageNames : public MessageNaming {
 public:
  MessageNames() : seen_(kNumbers, false) {}
  void Name(MessageValues& values) override { values.messageStem = Next(values.header.number); }
  std::string Next(std::string_view number);

  static constexpr std::size_t kNumbers = 100000;  // five digits

 private:
  // Most numbers come once: a bit each, and a count only for those that
  // come again (a small start for a small log).
  std::vector<bool> seen_;
  std::unordered_map<std::size_t, std::uint32_t> uses_;
};

// The names across the logs of one log id in a run (logs of one forum saved
// in several files): their Message-Ids share one space. A number that an
// earlier log gave to the same message (same member, date and subject: the
// logs overlap) names it again; one that an earlier log gave to another
// message gets an id of its own, as a number repeated within a log does.
class SharedMessageNames {
 public:
  // The naming of the next log of the id; one log at a time, in run order.
  class ForLog : public MessageNaming {
   public:
    explicit ForLog(SharedMessageNames& shared);
    void Name(MessageValues& values) override;

   private:
    SharedMessageNames& shared_;
    // Numbers seen in this log: the uses of a number not yet seen here are
    // all earlier logs'.
    std::vector<bool> seen_;
  };

  // Messages named with "-k" because an earlier log had their number for
  // another message.
  std::size_t OwnIds() const { return ownIds_; }
  // Messages an earlier log already had whole.
  std::size_t Repeated() const { return repeated_; }

 private:
  struct Use {
    std::uint64_t message = 0;  // what the message is: member, date, subject
    std::uint32_t uses = 0;     // (first use only) uses of the number so far
  };
  // The k-th use (from 1) of number `index`.
  Use& UseOf(std::uint32_t index, std::uint32_t k);

  std::unordered_map<std::uint32_t, Use> first_;  // by number
  std::unordered_map<std::uint64_t, Use> later_;  // by number and k
  std::size_t ownIds_ = 0;
  std::size_t repeated_ = 0;
};

}  // namespace pelavoro
