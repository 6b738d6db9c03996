// Reads back from the spill the bytes of the messages of one thread as its
// page is written: a thread's messages are mostly near each other in the
// spill, so each run of them is read at once and a page costs a read or
// two; a thread too large to hold is read message by message as it is
// copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/LogRecords.h"
#include "html/PageFile.h"
#include "html/Spill.h"

namespace pelavoro {

class ThreadBytes {
 public:
  // The longest part of a text handed out at once.
  static constexpr std::size_t kTextPart = 64 * 1024;

  explicit ThreadBytes(const Spill& spill) : spill_(spill) {}
  ThreadBytes(const ThreadBytes&) = delete;
  ThreadBytes& operator=(const ThreadBytes&) = delete;

  // Reads the bytes of thread t's messages that fit what is held.
  void Load(const LogRecords& records, const ThreadOrder& threads, std::uint32_t t);
  // The message at `i` in the thread loaded (0: its first), `record`:
  // copies `length` bytes of its spill from `skip` on into `out`.
  void Copy(std::size_t i, const MessageRecord& record, std::uint64_t skip, std::uint64_t length,
            SiteFile& out);
  // `size` bytes (at most kTextPart) of its spill from `skip` on.
  std::string_view Part(std::size_t i, const MessageRecord& record, std::uint64_t skip,
                        std::size_t size);
  // Its text's part of `size` bytes (at most kTextPart) from `at` on.
  std::string_view TextPart(std::size_t i, const MessageRecord& record, std::uint64_t at,
                            std::size_t size);

 private:
  static constexpr std::size_t kNotHeld = SIZE_MAX;
  static constexpr std::size_t kHeld = 4 * 1024 * 1024;

  const Spill& spill_;
  std::unique_ptr<char[]> held_;  // made when first needed, not filled in advance
  std::size_t heldSize_ = 0;
  // By message of the thread (in thread order): where its bytes stand in
  // held_, or kNotHeld.
  std::vector<std::size_t> heldAt_;
  std::vector<std::uint32_t> byPlace_;
  std::string window_;  // spill bytes not held, on their way into a page
};

}  // namespace pelavoro
