/*
 * Turns a log's date text, header values and subject prefix into mail header text, and writes
 * message files through one buffer. Date text is scanned into a LogDate, checked, then formatted
 * as a mail date, an mbox date or seconds. The writer goes from Open through Write to Close or
 * Abandon, its content being written_ bytes in the file plus used_ in the buffer. In a file of
 * many messages, MarkWhole records where a whole one ends, and CutToWhole or CloseWholeOnly goes
 * back to such a point. Failures throw, and the destructor removes a file still open.
 */
#include "conversion/MessageFile.h"

#include <array>
#include <cstring>
#include <system_error>
#include <utility>

#include "conversion/Failures.h"
#include "file/PathText.h"
#include "text/ShiftJis.h"

namespace pelavoro {
namespace {

constexpr std::size_t kWriteBufferSize = 64 * 1024;

// Reads the date text the way the log's own software wrote it: numbers
// separated by "/" in year, month, day order, then hour ":" minute, with
// blanks allowed in front of every number and separator.
class DateTextScanner {
 public:
  explicit DateTextScanner(std::string_view text) : text_(text) {}

  // The digit count is handed back because the value alone cannot tell "97" from "0097": only the
  // first is a year to be put in a century. No digit at all, or a fifth one, fails.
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
  // Room for a width of up to 8. Digits beyond the width are dropped from the front: 123 with
  // width 2 gives "23".
  char digits[8];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  text.append(digits, static_cast<std::size_t>(width));
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// `month` must be 1 to 12, as it indexes the table.
int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

constexpr std::array<const char*, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// With currentYear 2024 the base is 1974 and its century 1900: 97 gives 1997, while 73 gives 1973,
// which lies before the base and becomes 2073.
int WindowedYear(int twoDigitYear, int currentYear) {
  const int base = currentYear - 50;
  int year = twoDigitYear + (base / 100) * 100;
  if (year < base) year += 100;
  return year;
}

// Days from 1970-01-01 to the calendar day of `date` (proleptic Gregorian).
std::int64_t DaysSinceEpoch(const LogDate& date) {
  // Years are counted from March, so that the leap day is a year's last day and shifts no month.
  // 1970-01-01 is in year 1969: era 4, year of era 369, day of year 306, day of era 135080; 4 *
  // 146097 + 135080 - 719468 = 0.
  const int year = date.year - (date.month <= 2 ? 1 : 0);
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  const int monthFromMarch = date.month + (date.month > 2 ? -3 : 9);
  const int dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

// Log values and the prefix come from outside: a CR or LF in them would
// start a new header line.
std::string OnOneLine(std::string_view value) {
  std::string line(value);
  for (char& byte : line) {
    if (byte == '\n' || byte == '\r') byte = ' ';
  }
  return line;
}

}  // namespace

// With number "00012" the prefix "[\#]" becomes "[00012]". A backslash without "#" after it is
// copied as it stands.
std::string ExpandPrefix(std::string_view prefix, std::string_view number) {
  std::string expanded;
  expanded.reserve(prefix.size() + number.size());
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (prefix[i] == '\\' && i + 1 < prefix.size() && prefix[i + 1] == '#' &&
        !IsSecondByte(prefix, i + 1)) {
      expanded += number;
      ++i;
    } else {
      expanded += prefix[i];
    }
  }
  return expanded;
}

std::optional<LogDate> ParseLogDate(std::string_view dateText, int currentYear) {
  DateTextScanner scanner(dateText);
  LogDate date;
  int yearDigits = 0, digits = 0;
  // The order is the text's own, and the first misfit ends the scan. Nothing but a blank parts day
  // and hour: in "1412:34" the day would take all four digits and the hour would find none.
  const bool scanned = scanner.Number(date.year, yearDigits) && scanner.Separator('/') &&
                       scanner.Number(date.month, digits) && scanner.Separator('/') &&
                       scanner.Number(date.day, digits) && scanner.Number(date.hour, digits) &&
                       scanner.Separator(':') && scanner.Number(date.minute, digits) &&
                       scanner.AtEnd();
  if (!scanned) return std::nullopt;
  // Done before the range check, since whether February 29 exists depends on the full year. Years
  // of three or four digits stay as written.
  if (yearDigits <= 2) date.year = WindowedYear(date.year, currentYear);
  // The month is checked before DaysInMonth uses it as an index. Hour and minute need no lower
  // bound, as the scanner reads no sign.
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

// The day has no leading zero ("4 Mar 1997 12:34:00"). HeaderBlock adds the zone.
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

std::optional<std::string> ConvertLogDate(std::string_view dateText, int currentYear) {
  const std::optional<LogDate> date = ParseLogDate(dateText, currentYear);
  if (!date) return std::nullopt;
  return MailDate(*date);
}

std::int64_t SecondsSinceEpoch(const LogDate& date) {
  // The log's times are Japan time, nine hours ahead of UTC.
  return DaysSinceEpoch(date) * 86400 + date.hour * 3600 + date.minute * 60 - 9 * 3600;
}

// The log's Japan time as UTC, nine hours earlier.
LogDate UtcOf(LogDate date) {
  // Borrows from day, month and year in turn: 1997-03-01 08:30 becomes 1997-02-28 23:30. The new
  // day is looked up last, because it depends on the month and year already stepped back.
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
  // The remainder of a negative number is negative in C++, so 7 is added: the day before
  // 1970-01-01 is -1, giving index 6, "Wed".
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

// The block ends without the blank line that parts a mail's headers from its body.
std::string HeaderBlock(const MessageValues& values, std::string_view prefix) {
  const HeaderValues& header = values.header;
  std::string block;
  block.reserve(256);
  block += "From: " + OnOneLine(header.name) + " <" + OnOneLine(header.memberId) + "@";
  block += kMemberMailDomain;
  block += ">\r\nSubject: ";
  if (!prefix.empty()) block += OnOneLine(ExpandPrefix(prefix, header.number)) + " ";
  block += OnOneLine(header.subject) + "\r\n";
  block += "Date: " + values.formattedDate + " +0900\r\n";
  block +=
      "Message-Id: <" + (values.messageStem.empty() ? header.number : values.messageStem) + ">\r\n";
  if (!values.replyNumber.empty()) block += "References: <" + values.replyNumber + ">\r\n";
  block += "Content-Type: text/plain; charset=\"Shift_JIS\"\r\n";
  block += "Content-Transfer-Encoding: 8bit\r\n";
  return block;
}

void CreateFolderIfMissing(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::create_directory(path, ignored);
}

// A missing file, or one that is not plain, has no identity and so also counts as replaced.
void OutputFolder::RenameOwn(const std::string& from, const FileIdentity& written,
                             const OutputFolder& target, const std::string& to) const {
  if (PlainFileIdentity(from) != written) {
    ThrowIoFailure("another file took the place of", path_ / PathFromUtf8(from), 0);
  }
  Rename(from, target, to);
}

// A file with a second link is turned down because writing in place would change it under its
// other name too. An empty `keep_` equals no identity. `staleBytes` is set only when the answer is
// true.
bool OutputFolder::IsEarlierRunFile(const FileHandle& file, std::uint64_t& staleBytes) const {
  const std::optional<FileStatus> status = StatusOf(file);
  if (!status || !status->plain || status->links != 1 || keep_ == status->identity) return false;
  staleBytes = status->size;
  return true;
}

MessageWriter::MessageWriter() : buffer_(kWriteBufferSize) {}

// Only reached with a file open when a run stops on a failure: the file is
// incomplete, and a mail program would show it as if it were whole.
MessageWriter::~MessageWriter() { Abandon(); }

void MessageWriter::Open(const OutputFolder& folder, std::string_view name) {
  // Before the folder and name change, so that a failure here names the old file.
  if (file_.IsOpen()) Close();
  folder_ = &folder;
  name_.assign(name);
  used_ = 0;
  written_ = 0;
  mark_ = writtenMark_ = 0;
  int error = 0;
  file_ = folder.Create(name_, error, staleBytes_);
  if (!file_.IsOpen()) Fail("cannot create", error);
}

void MessageWriter::Fail(const char* what, int error) const {
  ThrowIoFailure(what, folder_->Path() / PathFromUtf8(name_), error);
}

void MessageWriter::Write(std::string_view bytes) {
  if (bytes.empty()) return;  // may have no data pointer at all
  // With 60000 bytes buffered, 10000 more do not fit in 65536: the buffer is flushed and then
  // takes them. A piece as large as the whole buffer goes straight to the file, after the flush
  // that keeps the order.
  if (bytes.size() > buffer_.size() - used_) {
    Flush();
    if (bytes.size() >= buffer_.size()) {
      if (const int error = WriteAll(file_, bytes)) Fail("cannot write", error);
      written_ += bytes.size();
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void MessageWriter::WriteLine(std::string_view line) {
  Write(line);
  Write("\r\n");
}

// The buffer counts as empty before the write, so a failed batch is never written again, and
// `written_` grows only on success. If 1000 bytes after 64000 fail with `mark_` at 64500, the next
// Flush leaves `writtenMark_` at its earlier value.
void MessageWriter::Flush() {
  const std::size_t pending = std::exchange(used_, 0);
  if (pending > 0) {
    if (const int error = WriteAll(file_, std::string_view(buffer_.data(), pending))) {
      Fail("cannot write", error);
    }
    written_ += pending;
  }
  // Not after a failed write: its bytes were dropped from the buffer.
  if (mark_ <= written_) writtenMark_ = mark_;
}

// The flush comes first because `written_` leaves out buffered bytes. New content of 3200 bytes
// over an earlier 5000 is cut to 3200.
void MessageWriter::FinishContent() {
  Flush();
  // What is left of a longer file of an earlier run goes.
  if (staleBytes_ > written_) {
    if (const int error = CutTo(file_, written_)) Fail("cannot write", error);
  }
}

void MessageWriter::Close(std::int64_t seconds) {
  FinishContent();
  // After the last write, which would itself change the time, and while the file is still open.
  if (const int error = SetModificationTime(file_, seconds)) Fail("cannot set the time of", error);
  if (const int error = file_.Close()) Fail("cannot close", error);
}

// With no file open nothing is removed, so the destructor leaves closed files alone.
void MessageWriter::Abandon() noexcept {
  used_ = 0;
  mark_ = writtenMark_ = 0;
  if (!file_.IsOpen()) return;
  file_.Close();
  folder_->Remove(name_);
}

void MessageWriter::Sync() {
  FinishContent();
  if (const int error = SyncFile(file_)) Fail("cannot write", error);
}

FileIdentity MessageWriter::Identity() const {
  const std::optional<FileIdentity> identity = IdentityOf(file_);
  if (!identity) Fail("cannot write", 0);
  return *identity;
}

// The mark may still lie in the buffer, hence the flush: with 65536 bytes written, 1000 buffered
// and the mark at 66000, the file grows to 66536 and is cut to 66000. No earlier file's rest can
// remain after that.
void MessageWriter::CutToWhole() {
  Flush();
  written_ = mark_;
  if (const int error = CutTo(file_, mark_)) Fail("cannot write", error);
  staleBytes_ = 0;
}

bool MessageWriter::CloseWholeOnly() noexcept {
  if (!file_.IsOpen()) return false;
  try {
    Flush();
  } catch (const IoFailureError&) {
    // What is left in the buffer is lost; the file ends where it was surely written.
  }
  used_ = 0;
  // Uses `writtenMark_`, not `mark_`, which may count bytes that a failed write lost. At 0 no
  // whole message is known to be in the file, so it goes.
  if (writtenMark_ == 0 || CutTo(file_, writtenMark_) != 0) {
    Abandon();
    return false;
  }
  const bool closed = file_.Close() == 0;
  // A failed close can report a delayed write error, so the content is not relied on.
  if (!closed) folder_->Remove(name_);
  return closed;
}

void MessageWriter::Close() {
  // If this throws, the file is still open and Abandon can remove it.
  FinishContent();
  if (const int error = file_.Close()) Fail("cannot close", error);
}

}  // namespace pelavoro
