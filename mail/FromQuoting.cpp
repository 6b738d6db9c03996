/*
 * Finds and quotes lines that read as "From " after any number of ">". HoldsFromLine checks text
 * held whole, while FromQuoter takes pieces and holds back a line's start, as counts only, until
 * it matches or fails.
 */
#include "mail/FromQuoting.h"

#include <cstring>

namespace pelavoro {
namespace {

constexpr std::string_view kFrom = "From ";

}  // namespace

bool NeedsFromQuote(std::string_view line) {
  const std::size_t start = line.find_first_not_of('>');
  return start != std::string_view::npos && line.substr(start).starts_with(kFrom);
}

bool HoldsFromLine(std::string_view lines) {
  // "From " is searched for first: most texts have none.
  for (std::size_t at = 0; (at = lines.find(kFrom, at)) != std::string_view::npos;
       at += kFrom.size()) {
    // Steps back over the ">"s: in ">>From " the match at 2 leads to start 0, a line start.
    std::size_t start = at;
    while (start > 0 && lines[start - 1] == '>') --start;
    if (start == 0 || lines[start - 1] == '\n') return true;
  }
  return false;
}

void FromQuoter::Add(std::string_view bytes, std::string& out) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (!atLineStart_) {
      const auto* lineFeed =
          static_cast<const char*>(std::memchr(bytes.data() + i, '\n', bytes.size() - i));
      const std::size_t end = lineFeed == nullptr
                                  ? bytes.size()
                                  : static_cast<std::size_t>(lineFeed - bytes.data()) + 1;
      out.append(bytes.data() + i, end - i);
      i = end;
      atLineStart_ = lineFeed != nullptr;
      continue;
    }
    const char byte = bytes[i];
    if (matched_ == 0 && byte == '>') {
      ++quotes_;
      ++i;
    } else if (byte == kFrom[matched_]) {
      ++i;
      if (++matched_ == kFrom.size()) {
        out += '>';
        Release(out);
      }
    } else {
      // The byte is not used up here: with the line start settled, the next pass copies it, even
      // when it is an LF.
      Release(out);
    }
  }
}

// For pieces that come without their LF: a line that is only ">Fro" goes out unquoted, and the
// next byte starts a new line.
void FromQuoter::EndLine(std::string& out) {
  Release(out);
  atLineStart_ = true;
}

void FromQuoter::Release(std::string& out) {
  out.append(quotes_, '>');
  out.append(kFrom.data(), matched_);
  quotes_ = matched_ = 0;
  atLineStart_ = false;
}

}  // namespace pelavoro
