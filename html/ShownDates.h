// How a message's date is shown and kept: the one home of every date the
// pages and the search data hold.
#pragma once

#include <cstdint>
#include <string>

#include "messages/LogDate.h"

namespace pelavoro {

// A date to the minute in 32 bits, which sorts as the date does: what the
// pages keep of each message's date until they are written.
using PackedDate = std::uint32_t;
PackedDate PackDate(const LogDate& date);
LogDate UnpackDate(PackedDate packed);

// The month of a packed date, as a number that sorts.
inline std::uint32_t MonthOf(PackedDate packed) { return packed / (60 * 24 * 31); }

// "1997-03": names a month's section and page.
std::string MonthName(PackedDate packed);
// "1997年3月"
std::string MonthTitle(PackedDate packed);

// "1997/03/14 18:05", and the machine's form "1997-03-14T18:05+09:00".
std::string ShownDate(const LogDate& date);
std::string MachineDate(const LogDate& date);
// "1997/03/14"
std::string ShownDay(const LogDate& date);

// <time datetime="1997-03-14T18:05+09:00">1997/03/14 18:05</time>
void AppendTime(std::string& out, PackedDate packed);

}  // namespace pelavoro
