/*
 * Hands out the bytes of one thread's messages, from memory where they fit and otherwise straight
 * from the spill. Load comes first for each thread: it joins messages that lie close together into
 * single reads and notes where each one landed. Copy, Part and TextPart look at that note and fall
 * back to reading through window_. Both buffers are reused, so a view handed out holds only until
 * a later call loads or reads over it.
 */
#include "html/ThreadBytes.h"

#include <algorithm>

namespace pelavoro {

void ThreadBytes::Load(const LogRecords& records, const ThreadOrder& threads, std::uint32_t t) {
  constexpr std::uint64_t kGap = 16 * 1024;
  const std::uint32_t begin = threads.start[t];
  const std::size_t count = threads.start[t + 1] - begin;
  const auto recordAt = [&](std::size_t i) -> const MessageRecord& {
    return records.messages[threads.order[begin + i]];
  };
  // Every message starts as not held, so whatever finds no room below is still served from the
  // spill.
  heldAt_.assign(count, kNotHeld);
  heldSize_ = 0;
  if (!held_) held_ = std::make_unique_for_overwrite<char[]>(kHeld);
  if (count == 1) {
    // Most threads: one message, one read.
    const MessageRecord& record = recordAt(0);
    const std::uint64_t length = record.SpillEnd() - record.spillAt;
    if (length <= kHeld) {
      heldSize_ = static_cast<std::size_t>(length);
      spill_.Read(record.spillAt, held_.get(), heldSize_);
      heldAt_[0] = 0;
    }
    return;
  }
  // Sorted by place in the spill, while heldAt_ stays in thread order; byPlace_ leads from one to
  // the other.
  byPlace_.resize(count);
  for (std::size_t i = 0; i < count; ++i) byPlace_[i] = static_cast<std::uint32_t>(i);
  std::sort(byPlace_.begin(), byPlace_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return recordAt(a).spillAt < recordAt(b).spillAt;
  });
  // Messages at 0–1000, 5000–6000 and 30000–31000: the second starts within kGap of the first's
  // end and joins it, the third does not. The first read takes 6000 bytes, gap included, and the
  // third message then lands at 6000 in held_.
  for (std::size_t k = 0; k < count;) {
    const std::uint64_t from = recordAt(byPlace_[k]).spillAt;
    std::uint64_t to = recordAt(byPlace_[k]).SpillEnd();
    std::size_t last = k + 1;
    while (last < count && recordAt(byPlace_[last]).spillAt <= to + kGap &&
           recordAt(byPlace_[last]).SpillEnd() - from <= kHeld) {
      to = std::max(to, recordAt(byPlace_[last]).SpillEnd());
      ++last;
    }
    // A run that no longer fits is skipped, not the end of the loop: a later, smaller one may
    // still find room.
    if (heldSize_ + (to - from) <= kHeld) {
      const std::size_t base = heldSize_;
      heldSize_ += static_cast<std::size_t>(to - from);
      spill_.Read(from, held_.get() + base, static_cast<std::size_t>(to - from));
      for (std::size_t i = k; i < last; ++i) {
        heldAt_[byPlace_[i]] =
            base + static_cast<std::size_t>(recordAt(byPlace_[i]).spillAt - from);
      }
    }
    k = last;
  }
}

void ThreadBytes::Copy(std::size_t i, const MessageRecord& record, std::uint64_t skip,
                       std::uint64_t length, SiteFile& out) {
  if (const std::size_t held = heldAt_[i]; held != kNotHeld) {
    out.Write(std::string_view(held_.get() + held + skip, static_cast<std::size_t>(length)));
    return;
  }
  constexpr std::size_t kWindow = 64 * 1024;
  window_.resize(kWindow);
  for (std::uint64_t at = record.spillAt + skip, end = at + length; at < end;) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, end - at));
    spill_.Read(at, window_.data(), size);
    out.Write(std::string_view(window_.data(), size));
    at += size;
  }
}

std::string_view ThreadBytes::Part(std::size_t i, const MessageRecord& record, std::uint64_t skip,
                                   std::size_t size) {
  if (const std::size_t held = heldAt_[i]; held != kNotHeld) {
    return std::string_view(held_.get() + held + skip, size);
  }
  // The window is exactly kTextPart long, so a larger `size` would write past its end.
  window_.resize(kTextPart);
  spill_.Read(record.spillAt + skip, window_.data(), size);
  return std::string_view(window_.data(), size);
}

std::string_view ThreadBytes::TextPart(std::size_t i, const MessageRecord& record, std::uint64_t at,
                                       std::size_t size) {
  // TextAt is a place in the whole spill, while Part counts from the message's start. With spillAt
  // 1000, TextAt 1300 and `at` 50 the skip is 350, which Part turns back into 1350.
  return Part(i, record, record.TextAt() - record.spillAt + at, size);
}

}  // namespace pelavoro
