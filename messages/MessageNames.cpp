#include "messages/MessageNames.h"

#include "text/ByteString.h"

namespace pelavoro {
namespace {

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
std::uint64_t MessageKey(const MessageValues& values) {
  std::uint64_t hash = 14695981039346656037ULL;
  const auto add = [&hash](std::string_view bytes) {
    for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    hash = (hash ^ 0xFFU) * 1099511628211ULL;
  };
  add(values.header.memberId);
  add(values.formattedDate);
  add(values.header.subject);
  return hash;
}

}  // namespace

std::string MessageNames::Next(std::string_view number) {
  const std::uint32_t index = NumberIndex(number);
  if (!seen_[index]) {
    seen_[index] = true;
    return std::string(number);
  }
  // The second message with the number is its "-2".
  std::uint32_t& use = uses_.try_emplace(index, 1).first->second;
  return NameOf(number, ++use);
}

SharedMessageNames::ForLog::ForLog(SharedMessageNames& shared)
    : shared_(shared), seen_(MessageNames::kNumbers, false) {}

SharedMessageNames::Use& SharedMessageNames::UseOf(std::uint32_t index, std::uint32_t k) {
  if (k == 1) return first_[index];
  return later_[(static_cast<std::uint64_t>(index) << 32) | k];
}

void SharedMessageNames::ForLog::Name(MessageValues& values) {
  const std::string& number = values.header.number;
  const std::uint32_t index = NumberIndex(number);
  const std::uint64_t message = MessageKey(values);
  const bool again = seen_[index];
  seen_[index] = true;
  auto found = shared_.first_.find(index);
  if (found == shared_.first_.end()) {
    shared_.first_.emplace(index, Use{message, 1});
    values.messageStem = NameOf(number, 1);
    return;
  }
  Use& first = found->second;
  // The number's first message in this log may be one an earlier log had.
  if (!again) {
    for (std::uint32_t k = 1; k <= first.uses; ++k) {
      const Use& use = shared_.UseOf(index, k);
      if (use.message == message) {
        ++shared_.repeated_;
        values.messageStem = NameOf(number, k);
        values.inEarlierLog = true;
        return;
      }
    }
  }
  const std::uint32_t k = ++first.uses;
  // Only the number came before in another log: a message of its own.
  if (!again) ++shared_.ownIds_;
  shared_.UseOf(index, k) = Use{message, 0};
  values.messageStem = NameOf(number, k);
}

}  // namespace pelavoro
