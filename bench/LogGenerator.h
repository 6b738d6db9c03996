// Deterministic logs of any size that look like real forum logs: mostly
// long-numbered messages of typical length with Japanese text, some
// short-numbered ones, replies, blank and separator lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace pelavoro::bench {

struct LogShape {
  std::uint64_t seed = 1;
  std::uint64_t sizeBytes = 20u << 20;
  bool uniqueNumbers = false;  // every message number used once (at most 100,000)
  bool oneMessage = false;     // a single message whose text fills the size
};

// Calls `write` with consecutive pieces of the log, about `sizeBytes` in all.
void GenerateLog(const LogShape& shape, const std::function<void(std::string_view)>& write);

}  // namespace pelavoro::bench
