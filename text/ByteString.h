// Byte-string operations on log lines. Positions and counts are in bytes and
// positions count from 1, as in the log's fixed-layout lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelavoro {

// `count` bytes from `start`; a start below 1 counts as 1 without shortening
// the count; anything past the end is simply not there.
std::string Cut(std::string_view text, std::int64_t start, std::int64_t count);

// `text` with `piece` inserted so that it begins at `position`, which is
// clamped to 1 .. length + 1 (a position past the end appends).
std::string Insert(std::string_view piece, std::string_view text, std::int64_t position);

// `text` without the trailing bytes of value 32 or less; bytes of 128 and
// above are never removed.
std::string_view TrimTrailingBlanks(std::string_view text);

// Decimal digits of `number`, "-" in front when negative, no grouping.
std::string DecimalText(std::int64_t number);

// Appends "=" and the two upper-case hex digits of `byte`: the escape of
// quoted-printable, Q encoding and message ids alike.
void AppendHexEscape(std::string& out, unsigned char byte);

}  // namespace pelavoro
