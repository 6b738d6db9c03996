#include "html/Threads.h"

#include <algorithm>

namespace pelavoro {
namespace {

constexpr std::size_t kNumbers = 100000;  // five digits

// "01234" or "01234-2" read as its number and k; false for anything else.
bool ReadStem(std::string_view stem, std::uint32_t& number, std::uint32_t& k) {
  if (stem.size() < 5) return false;
  number = 0;
  for (char digit : stem.substr(0, 5)) {
    if (digit < '0' || digit > '9') return false;
    number = number * 10 + static_cast<std::uint32_t>(digit - '0');
  }
  k = 1;
  if (stem.size() == 5) return true;
  if (stem[5] != '-' || stem.size() == 6 || stem.size() > 15) return false;
  k = 0;
  for (char digit : stem.substr(6)) {
    if (digit < '0' || digit > '9') return false;
    k = k * 10 + static_cast<std::uint32_t>(digit - '0');
  }
  return true;
}

}  // namespace

EarlierMessages::EarlierMessages() : latest_(kNumbers) {}

void EarlierMessages::Add(std::string_view stem, std::uint32_t index) {
  std::uint32_t number = 0, k = 0;
  if (ReadStem(stem, number, k)) latest_[number] = {index, k};
}

std::uint32_t EarlierMessages::Find(std::string_view stem) const {
  std::uint32_t number = 0, k = 0;
  if (!ReadStem(stem, number, k)) return kNoMessage;
  const Named& latest = latest_[number];
  return latest.k == k ? latest.index : kNoMessage;
}

bool EarlierMessages::HasNumber(std::string_view stem) const {
  std::uint32_t number = 0, k = 0;
  return ReadStem(stem, number, k) && latest_[number].index != kNoMessage;
}

ThreadOrder OrderThreads(std::span<const std::uint32_t> answers) {
  const auto count = static_cast<std::uint32_t>(answers.size());
  ThreadOrder threads;
  // Replies as lists: the first reply of each message, and the next reply
  // to the same message, in log order (built from the end).
  std::vector<std::uint32_t>& firstReply = threads.firstReply;
  std::vector<std::uint32_t>& nextReply = threads.nextReply;
  firstReply.assign(count, kNoMessage);
  nextReply.assign(count, kNoMessage);
  for (std::uint32_t i = count; i-- > 0;) {
    const std::uint32_t answered = answers[i];
    if (answered == kNoMessage || answered >= i) {
      threads.roots.push_back(i);
      continue;
    }
    nextReply[i] = firstReply[answered];
    firstReply[answered] = i;
  }
  threads.roots = {threads.roots.rbegin(), threads.roots.rend()};
  threads.order.reserve(count);
  threads.start.reserve(threads.roots.size() + 1);
  threads.depth.assign(count, 0);
  // Depth first without recursion: a chain of replies may be as long as the log.
  std::vector<std::uint32_t> stack;
  for (std::uint32_t t = 0; t < threads.roots.size(); ++t) {
    threads.start.push_back(static_cast<std::uint32_t>(threads.order.size()));
    stack.push_back(threads.roots[t]);
    while (!stack.empty()) {
      const std::uint32_t message = stack.back();
      stack.pop_back();
      threads.order.push_back(message);
      // Pushed last to first, so that the first reply comes out first.
      const std::size_t mark = stack.size();
      for (std::uint32_t reply = firstReply[message]; reply != kNoMessage;
           reply = nextReply[reply]) {
        threads.depth[reply] = threads.depth[message] + 1;
        stack.push_back(reply);
      }
      std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
    }
  }
  threads.start.push_back(static_cast<std::uint32_t>(threads.order.size()));
  return threads;
}

}  // namespace pelavoro
