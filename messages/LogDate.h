// The dates of a log (Japan time, to the minute) and the forms mail gives them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelavoro {

// A date and time of the log: Japan time, to the minute.
struct LogDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// The date text YY/MM/DD HH:MM read as a real date; two-digit years fall in
// the hundred years that start 50 years before `currentYear`.
std::optional<LogDate> ParseLogDate(std::string_view dateText, int currentYear);

// "14 Mar 1997 12:34:00": the mail date without its zone.
std::string MailDate(const LogDate& date);

// "Fri Mar 14 03:34:00 1997": the date of an mbox "From " line, the log's
// Japan time in UTC.
std::string MboxDate(const LogDate& date);

// The moment as seconds since 1970-01-01 00:00 UTC.
std::int64_t SecondsSinceEpoch(const LogDate& date);

// The calendar year of the local time now.
int CurrentLocalYear();

}  // namespace pelavoro
