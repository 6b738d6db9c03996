// Deterministic logs of any size that look like real forum logs: mostly
// long-numbered messages of typical length with Japanese text, some
// short-numbered ones, replies, blank and separator lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelavoro::bench {

struct LogShape {
  std::uint64_t seed = 1;
  std::uint64_t sizeBytes = 20u << 20;
  bool uniqueNumbers = false;  // every message number used once (at most 100,000)
  bool oneMessage = false;     // a single message whose text fills the size
};

// What a conversion must make of one generated message.
struct ExpectedMessage {
  std::string number;              // five digits, as in the file name
  std::vector<std::string> lines;  // every text line after the date line, in order
};

// Calls `write` with consecutive pieces of the log, about `sizeBytes` in all.
// With `expected`, also lists the messages the log holds.
void GenerateLog(const LogShape& shape, const std::function<void(std::string_view)>& write,
                 std::vector<ExpectedMessage>* expected = nullptr);

}  // namespace pelavoro::bench
