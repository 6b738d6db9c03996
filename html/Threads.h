// Threads: a message and its replies. The naming has already told each
// reply which message it answers (the latest earlier message of the number
// it names); here a reply finds that message among the earlier ones of the
// log, and the messages are put in reply order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pelavoro {

inline constexpr std::uint32_t kNoMessage = UINT32_MAX;

// The messages of one log so far, by their names.
class EarlierMessages {
 public:
  EarlierMessages();
  // The message `index` is named `stem` ("01234", "01234-2").
  void Add(std::string_view stem, std::uint32_t index);
  // The message named `stem` among those added, or kNoMessage (no such
  // message in this log, or an empty name).
  std::uint32_t Find(std::string_view stem) const;
  // Whether any message added has the number of `stem`.
  bool HasNumber(std::string_view stem) const;

 private:
  struct Named {
    std::uint32_t index = kNoMessage;
    std::uint32_t k = 0;  // of "-k"; 1 for the plain number
  };
  // Only the latest message of a number can be answered.
  std::vector<Named> latest_;
};

// The threads of a log, from the message each message answers (kNoMessage:
// none in the log; always an earlier one).
struct ThreadOrder {
  // Each thread's first message, in log order.
  std::vector<std::uint32_t> roots;
  // The messages of thread t are order[start[t]] ... order[start[t + 1] - 1]:
  // the first message, then each reply after the message it answers and
  // that message's earlier replies (replies in log order).
  std::vector<std::uint32_t> order;
  std::vector<std::uint32_t> start;
  // By message: how many messages up its thread's first message is.
  std::vector<std::uint32_t> depth;
  // By message: its first reply and the next reply to the message it
  // answers (kNoMessage: none), in log order.
  std::vector<std::uint32_t> firstReply, nextReply;
};

ThreadOrder OrderThreads(std::span<const std::uint32_t> answers);

}  // namespace pelavoro
