#include "messages/LogDate.h"

#include <array>

namespace pelavoro {
namespace {

// Reads the date text the way the log's own software wrote it: numbers
// separated by "/" in year, month, day order, then hour ":" minute, with
// blanks allowed in front of every number and separator.
class DateTextScanner {
 public:
  explicit DateTextScanner(std::string_view text) : text_(text) {}

  bool Number(int& value, int& digits) {
    SkipBlanks();
    value = 0;
    digits = 0;
    while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9') {
      if (digits == 4) return false;  // no field of a date has more
      value = value * 10 + (text_[position_] - '0');
      ++digits;
      ++position_;
    }
    return digits > 0;
  }

  bool Separator(char separator) {
    SkipBlanks();
    if (position_ >= text_.size() || text_[position_] != separator) return false;
    ++position_;
    return true;
  }

  bool AtEnd() {
    SkipBlanks();
    return position_ == text_.size();
  }

 private:
  void SkipBlanks() {
    while (position_ < text_.size() && text_[position_] == ' ') ++position_;
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

// `value` with exactly `width` digits, zeros in front.
void AppendDigits(std::string& text, int value, int width) {
  char digits[8];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  text.append(digits, static_cast<std::size_t>(width));
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

constexpr std::array<const char*, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int WindowedYear(int twoDigitYear, int currentYear) {
  const int base = currentYear - 50;
  int year = twoDigitYear + (base / 100) * 100;
  if (year < base) year += 100;
  return year;
}

// Days from 1970-01-01 to the calendar day of `date` (proleptic Gregorian).
std::int64_t DaysSinceEpoch(const LogDate& date) {
  const int year = date.year - (date.month <= 2 ? 1 : 0);
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  const int monthFromMarch = date.month + (date.month > 2 ? -3 : 9);
  const int dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

// Log values and the prefix come from outside: a CR or LF in them would

}  // namespace

std::optional<LogDate> ParseLogDate(std::string_view dateText, int currentYear) {
  DateTextScanner scanner(dateText);
  LogDate date;
  int yearDigits = 0, digits = 0;
  const bool scanned = scanner.Number(date.year, yearDigits) && scanner.Separator('/') &&
                       scanner.Number(date.month, digits) && scanner.Separator('/') &&
                       scanner.Number(date.day, digits) && scanner.Number(date.hour, digits) &&
                       scanner.Separator(':') && scanner.Number(date.minute, digits) &&
                       scanner.AtEnd();
  if (!scanned) return std::nullopt;
  if (yearDigits <= 2) date.year = WindowedYear(date.year, currentYear);
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.year, date.month) || date.hour > 23 || date.minute > 59) {
    return std::nullopt;
  }
  return date;
}

// "HH:MM:00"
void AppendClock(std::string& text, const LogDate& date) {
  AppendDigits(text, date.hour, 2);
  text += ':';
  AppendDigits(text, date.minute, 2);
  text += ":00";
}

std::string MailDate(const LogDate& date) {
  std::string formatted;
  formatted.reserve(24);
  AppendDigits(formatted, date.day, date.day >= 10 ? 2 : 1);
  formatted += ' ';
  formatted += kMonthNames[static_cast<std::size_t>(date.month - 1)];
  formatted += ' ';
  AppendDigits(formatted, date.year, 4);
  formatted += ' ';
  AppendClock(formatted, date);
  return formatted;
}

std::int64_t SecondsSinceEpoch(const LogDate& date) {
  // The log's times are Japan time, nine hours ahead of UTC.
  return DaysSinceEpoch(date) * 86400 + date.hour * 3600 + date.minute * 60 - 9 * 3600;
}

// The log's Japan time as UTC, nine hours earlier.
LogDate UtcOf(LogDate date) {
  date.hour -= 9;
  if (date.hour >= 0) return date;
  date.hour += 24;
  if (--date.day > 0) return date;
  if (--date.month == 0) {
    date.month = 12;
    --date.year;
  }
  date.day = DaysInMonth(date.year, date.month);
  return date;
}

std::string MboxDate(const LogDate& japanTime) {
  // 1970-01-01 was a Thursday.
  static constexpr std::array<const char*, 7> kDayNames{"Thu", "Fri", "Sat", "Sun",
                                                        "Mon", "Tue", "Wed"};
  // The "From " line has no zone, and readers take it as UTC.
  const LogDate date = UtcOf(japanTime);
  const std::int64_t days = DaysSinceEpoch(date);
  std::string text = kDayNames[static_cast<std::size_t>((days % 7 + 7) % 7)];
  text += ' ';
  text += kMonthNames[static_cast<std::size_t>(date.month - 1)];
  text += ' ';
  AppendDigits(text, date.day, 2);
  text += ' ';
  AppendClock(text, date);
  text += ' ';
  AppendDigits(text, date.year, 4);
  return text;
}

}  // namespace pelavoro
