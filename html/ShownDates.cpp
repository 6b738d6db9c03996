/*
 * Packs a date to the minute into one number, unpacks it and writes dates as text. The number is
 * built from the largest unit down, so comparing two numbers compares their dates, and unpacking
 * takes the units off in reverse. Both full text forms try AppendDate first and fall back to
 * snprintf when it refuses.
 */
#include "html/ShownDates.h"

#include <cstdio>

#include "text/ByteString.h"

namespace pelavoro {
namespace {

// "1997/03/04 05:06" with `between` for "/" and `before` for " " (asked
// for every message: put together by hand); false for a date whose fields
// do not fit their digits.
bool AppendDate(std::string& out, const LogDate& date, char between, char before) {
  // All fields are checked before the first character is written, so a refusal leaves `out` as it
  // was.
  const int fields[] = {date.month, date.day, date.hour, date.minute};
  if (date.year < 0 || date.year > 9999) return false;
  for (const int field : fields) {
    if (field < 0 || field > 99) return false;
  }
  const auto two = [&](int value) {
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
  };
  two(date.year / 100);
  two(date.year % 100);
  out += between;
  two(date.month);
  out += between;
  two(date.day);
  out += before;
  two(date.hour);
  out += ':';
  two(date.minute);
  return true;
}

}  // namespace

PackedDate PackDate(const LogDate& date) {
  // Every month counts as 31 days, which MonthOf relies on. 1997/03/04 05:06 becomes 1166 months,
  // 36149 days, 867581 hours and then 52054866 minutes. A field outside its range would carry into
  // the next larger unit.
  return static_cast<PackedDate>(
      ((((date.year - 1900) * 12 + date.month - 1) * 31 + date.day - 1) * 24 + date.hour) * 60 +
      date.minute);
}

LogDate UnpackDate(PackedDate packed) {
  LogDate date;
  date.minute = static_cast<int>(packed % 60);
  packed /= 60;
  date.hour = static_cast<int>(packed % 24);
  packed /= 24;
  date.day = static_cast<int>(packed % 31) + 1;
  packed /= 31;
  date.month = static_cast<int>(packed % 12) + 1;
  date.year = static_cast<int>(packed / 12) + 1900;
  return date;
}

std::string MonthName(PackedDate packed) {
  const LogDate date = UnpackDate(packed);
  std::string name = DecimalText(date.year) + "-";
  // Two digits for the month let the names sort as text and keep the shape "1997-03"; MonthTitle
  // leaves the zero out.
  if (date.month < 10) name += '0';
  return name + DecimalText(date.month);
}

std::string MonthTitle(PackedDate packed) {
  const LogDate date = UnpackDate(packed);
  return DecimalText(date.year) + "年" + DecimalText(date.month) + "月";
}

std::string ShownDate(const LogDate& date) {
  std::string text;
  if (AppendDate(text, date, '/', ' ')) return text;
  char slow[32];
  std::snprintf(slow, sizeof slow, "%04d/%02d/%02d %02d:%02d", date.year, date.month, date.day,
                date.hour, date.minute);
  return slow;
}

std::string MachineDate(const LogDate& date) {
  std::string text;
  // The offset is fixed text: the fields are written as they stand, without conversion.
  if (AppendDate(text, date, '-', 'T')) return text + "+09:00";
  char slow[40];
  std::snprintf(slow, sizeof slow, "%04d-%02d-%02dT%02d:%02d+09:00", date.year, date.month,
                date.day, date.hour, date.minute);
  return slow;
}

std::string ShownDay(const LogDate& date) { return ShownDate(date).substr(0, 10); }

void AppendTime(std::string& out, PackedDate packed) {
  // Unpacked fields are in range and the year stays below 10000, so neither text can hold a
  // character that needs escaping.
  const LogDate date = UnpackDate(packed);
  out += "<time datetime=\"";
  out += MachineDate(date);
  out += "\">";
  out += ShownDate(date);
  out += "</time>";
}

}  // namespace pelavoro
