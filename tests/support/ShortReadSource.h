// A log source that hands out its bytes in short reads of 1, 2, ... up to
// `longest` bytes, as a pipe may, for tests and fuzzing of the reader.
#pragma once

#include <algorithm>
#include <string_view>

#include "log/LogReader.h"

namespace pelavoro::testing {

class ShortReadSource : public ByteSource {
 public:
  ShortReadSource(std::string_view bytes, std::size_t longest) : bytes_(bytes), longest_(longest) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    next_ = next_ % longest_ + 1;
    const std::size_t count = std::min({size, next_, bytes_.size()});
    std::copy_n(bytes_.data(), count, buffer);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
  std::size_t longest_;
  std::size_t next_ = 0;
};

}  // namespace pelavoro::testing
