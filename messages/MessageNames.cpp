/*
 * Gives messages their names by number, adding "-k" when a number comes again. Within one log a
 * count per number is enough. Across logs, each number has a chain of its uses, and a message
 * whose number an earlier log used is named only when its text ends, by comparing keys along that
 * chain. Name comes first for each message, then TextEnded, one log at a time.
 */
#include "messages/MessageNames.h"

#include "text/ByteString.h"

namespace pelavoro {
namespace {

// Takes digits only, at most five: the result indexes tables of kNumbers entries unchecked.
std::uint32_t NumberIndex(std::string_view number) {
  std::uint32_t index = 0;
  for (char digit : number) index = index * 10 + static_cast<std::uint32_t>(digit - '0');
  return index;
}

std::string NameOf(std::string_view number, std::uint32_t k) {
  std::string stem(number);
  if (k > 1) stem += "-" + DecimalText(k);
  return stem;
}

// FNV-1a over the values that tell one message from another with the same
// number; a field end keeps "ab"+"c" apart from "a"+"bc".
std::uint64_t HeadKey(const MessageValues& values) {
  std::uint64_t hash = 14695981039346656037ULL;
  const auto add = [&hash](std::string_view bytes) {
    for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    hash = (hash ^ 0xFFU) * 1099511628211ULL;
  };
  // The number is left out because keys are compared only within one number's chain.
  add(values.header.memberId);
  add(values.formattedDate);
  add(values.header.subject);
  return hash;
}

std::uint64_t MessageKey(std::uint64_t head, std::uint64_t text) {
  // Without the first multiplication, equal head and text hashes would cancel to zero.
  std::uint64_t key = (head ^ (text * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
  return key ^ (key >> 31);
}

}  // namespace

void MessageNames::Name(MessageValues& values) {
  // Resolved before this message takes its own name, so a reply to its own number means the
  // earlier message.
  if (!values.replyNumber.empty()) {
    // The latest message with the number it answers.
    const std::uint32_t answered = NumberIndex(values.replyNumber);
    if (!uses_.empty() && uses_[answered] != 0) {
      values.replyNumber = NameOf(values.replyNumber, uses_[answered]);
    }
  }
  values.messageStem = Next(values.header.number);
}

std::string MessageNames::Next(std::string_view number) {
  const std::uint32_t index = NumberIndex(number);
  if (!seen_[index]) {
    seen_[index] = true;
    return std::string(number);
  }
  // The second message with the number is its "-2".
  if (uses_.empty()) uses_.resize(kNumbers, 0);
  std::uint32_t& use = uses_[index];
  // Zero stands for a number seen once so far; counting that first message makes this one "-2".
  if (use == 0) use = 1;
  return NameOf(number, ++use);
}

SharedMessageNames::SharedMessageNames()
    : first_(MessageNames::kNumbers, kNone),
      last_(MessageNames::kNumbers, kNone),
      count_(MessageNames::kNumbers, 0),
      latest_(MessageNames::kNumbers, 0) {}

std::uint32_t SharedMessageNames::Add(std::uint32_t number) {
  const auto use = static_cast<std::uint32_t>(uses_.size());
  uses_.emplace_back();
  if (first_[number] == kNone) {
    first_[number] = use;
  } else {
    // Appending at the end keeps the chain in naming order, so a use's position in it is its k.
    uses_[last_[number]].next = use;
  }
  last_[number] = use;
  latest_[number] = ++count_[number];
  return use;
}

std::string SharedMessageNames::Latest(const std::string& reply) const {
  if (reply.empty()) return reply;
  // Not always the highest k: a repeated message sets this back to the k it had.
  const std::uint32_t k = latest_[NumberIndex(reply)];
  return k > 1 ? NameOf(reply, k) : reply;
}

SharedMessageNames::NamesOfOneLog::NamesOfOneLog(SharedMessageNames& shared)
    : shared_(shared),
      logStart_(static_cast<std::uint32_t>(shared.uses_.size())),
      seen_(MessageNames::kNumbers, false),
      matched_(logStart_, false) {}

void SharedMessageNames::NamesOfOneLog::Name(MessageValues& values) {
  values.replyNumber = shared_.Latest(values.replyNumber);
  number_ = NumberIndex(values.header.number);
  head_ = HeadKey(values);
  again_ = seen_[number_];
  seen_[number_] = true;
  // A number an earlier log used: the message may be one it had, which its
  // text tells.
  waits_ = shared_.first_[number_] < logStart_;
  // The first use is the oldest, so one comparison settles it; kNone is never below logStart_.
  if (waits_) {
    values.messageStem.clear();
    return;
  }
  use_ = shared_.Add(number_);
  values.messageStem = NameOf(values.header.number, shared_.count_[number_]);
}

void SharedMessageNames::NamesOfOneLog::TextEnded(MessageValues& values, std::uint64_t text) {
  const std::uint64_t message = MessageKey(head_, text);
  if (waits_) {
    waits_ = false;
    std::uint32_t k = 0;
    // Stops at this log's own uses and, as kNone is the largest value, at the chain's end.
    for (std::uint32_t use = shared_.first_[number_]; use < logStart_;
         use = shared_.uses_[use].next) {
      ++k;
      // Each earlier use matches once, so two identical messages here need two earlier ones.
      if (!matched_[use] && shared_.uses_[use].Message() == message) {
        matched_[use] = true;
        ++shared_.repeated_;
        shared_.latest_[number_] = k;
        values.messageStem = NameOf(values.header.number, k);
        values.inEarlierLog = true;
        return;
      }
    }
    use_ = shared_.Add(number_);
    // Only the number came before in another log: a message of its own.
    if (!again_) ++shared_.ownIds_;
    values.messageStem = NameOf(values.header.number, shared_.count_[number_]);
  }
  Use& use = shared_.uses_[use_];
  // Two 32-bit halves keep a Use at 12 bytes; a 64-bit member would usually pad it to 16.
  use.low = static_cast<std::uint32_t>(message);
  use.high = static_cast<std::uint32_t>(message >> 32);
}

}  // namespace pelavoro
