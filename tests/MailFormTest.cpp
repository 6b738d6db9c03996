/*
 * Converts small logs through ConvertLogFile and checks the mail that comes out in two ways. One
 * test compares whole output folders byte for byte with stored ones, by way of FilesUnder. The
 * others mostly write a log into a temporary folder, convert it, and read the UTF-8 messages back
 * with a decoder written here: MessagesIn splits the output, ReadStandardMessage takes a message
 * apart, and the functions for encoded-words, base64 and quoted-printable serve it. The decoder
 * does not assert; it adds each broken rule to a `faults` list the caller passes in, which a test
 * then expects to be empty. One test holds the diff text shown on failure against the system's
 * `diff`.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "conversion/ConvertLogFile.h"
#include "file/PathText.h"
#include "mail/MailStores.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UnifiedDiff.h"
#include "text/CodePage.h"
#include "text/Utf8.h"

namespace pelavoro {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Every file under `folder` by its path there ("cur/NAME" in a Maildir),
// with its bytes. A Maildir name is given with ":" before its flags, as
// Linux has it, so that one set of expected files serves both systems.
std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder) {
  // The map sorts by name, so two folders with the same files list them in the same order whatever
  // order the file system gives.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Folders themselves are passed over, so an empty one makes no difference between two results.
    if (!entry.is_regular_file()) continue;
    // generic_string puts "/" between the parts on Windows too, which the "cur/" test below and
    // the expected names rely on.
    std::string name = PathText(entry.path().lexically_relative(folder).generic_string());
    if (name.starts_with("cur/"))
      std::replace(name.begin(), name.end(), kMaildirInfoSeparator, ':');
    files.emplace(name, ReadBytes(entry.path()));
  }
  return files;
}

// One kind of output to convert to. `name` is also the folder that holds its expected files, below
// the folder named after the log's stem.
struct Form {
  const char* name;
  MailFormat format;
  MailEncoding encoding;
};

// Three formats in two encodings, so each log is converted six times. A new row needs its expected
// folder written first, or the comparison throws for want of it.
constexpr Form kForms[] = {
    {"eml-shift_jis", MailFormat::Eml, MailEncoding::ShiftJis},
    {"eml-utf-8", MailFormat::Eml, MailEncoding::Utf8},
    {"mbox-shift_jis", MailFormat::Mbox, MailEncoding::ShiftJis},
    {"mbox-utf-8", MailFormat::Mbox, MailEncoding::Utf8},
    {"maildir-shift_jis", MailFormat::Maildir, MailEncoding::ShiftJis},
    {"maildir-utf-8", MailFormat::Maildir, MailEncoding::Utf8},
};

// The sample and a log of hard cases (tests/data/make-hard-log) in every
// form, byte for byte as the expected files under tests/data/expected.
// PELAVORO_WRITE_EXPECTED=1 writes them anew instead, after a deliberate
// change: read the difference before committing it.
TEST(MailForms, EveryFormWritesTheExpectedBytes) {
  const std::filesystem::path expectedRoot = PELAVORO_TEST_DATA "/expected";
  // Being set is what counts, not the value: PELAVORO_WRITE_EXPECTED=0 writes the files too.
  const bool writeExpected = std::getenv("PELAVORO_WRITE_EXPECTED") != nullptr;
  struct Log {
    std::filesystem::path path;
    std::string prefix;
  };
  // The second prefix has characters outside ASCII, so the Subject lines test the encoding of the
  // prefix as well as of the log.
  const Log logs[] = {
      {PELAVORO_SAMPLE_LOG, "[\\#]"},
      {PELAVORO_TEST_DATA "/hard.log", "【会議室\\#】"},
  };
  for (const Log& log : logs) {
    for (const Form& form : kForms) {
      // A new folder for each form, so that no file of the form before is counted among those
      // written.
      TempDir dir;
      const std::filesystem::path out = dir / "out";
      ConversionRequest request{log.path, {out, log.prefix}};
      request.output.format = form.format;
      request.output.encoding = form.encoding;
      ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(request)));
      const std::filesystem::path expected = expectedRoot / log.path.stem() / form.name;
      const auto written = FilesUnder(out);
      if (writeExpected) {
        // The old folder goes first, or a file that is no longer written would stay behind and
        // fail the next comparison on the number of files.
        std::filesystem::remove_all(expected);
        for (const auto& [name, bytes] : written) {
          // Made for each file, since a name may bring a folder of its own, as "cur/NAME" does.
          std::filesystem::create_directories((expected / name).parent_path());
          WriteBytes(expected / name, bytes);
        }
        // Nothing is compared when writing: the test then passes whatever the bytes are.
        continue;
      }
      const auto wanted = FilesUnder(expected);
      const std::string where = PathText(log.path.filename()) + " " + form.name;
      // Equal sizes are what lets the loop below step both maps together while testing the end of
      // one.
      ASSERT_EQ(written.size(), wanted.size()) << where;
      for (auto w = written.begin(), e = wanted.begin(); e != wanted.end(); ++w, ++e) {
        // Stops at the first name that differs, because from there on the pairs would no longer be
        // the same file.
        ASSERT_EQ(w->first, e->first) << where;
        // Compared as a bool so that a failure prints the difference and not both files whole.
        EXPECT_TRUE(w->second == e->second)
            << where << "\n"
            << testing::UnifiedDiff(e->second, w->second, "expected/" + e->first,
                                    "written/" + e->first);
      }
    }
  }
}

#ifndef _WIN32
// A golden file's failure reads as `diff -u` of the two files does.
TEST(MailForms, AFailureShowsTheDifferenceAsDiffDoes) {
  std::string twenty;
  for (int i = 1; i <= 20; ++i) twenty += "line " + std::to_string(i) + "\r\n";
  // Gives a changed copy and leaves `twenty` as it was. `from` must occur in it: with nothing
  // found, replace throws std::out_of_range.
  const auto changed = [&twenty](std::string_view from, std::string_view to) {
    std::string text = twenty;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* what;
    std::string expected, written;
  } rows[] = {
      {"one line changed", twenty, changed("line 10\r", "line ten\r")},
      {"the first line gone", twenty, twenty.substr(twenty.find('\n') + 1)},
      {"a line added at the end", twenty, twenty + "more\r\n"},
      {"two changes six lines apart: one hunk", twenty,
       changed("line 8\r", "8\r").replace(0, 6, "first ")},
      {"two changes seven lines apart: two hunks", twenty,
       changed("line 9\r", "9\r").replace(0, 6, "first ")},
      {"no line end at the end", twenty, twenty.substr(0, twenty.size() - 1)},
      {"from nothing", "", "a\nb\n"},
      {"the same", twenty, twenty},
  };
  TempDir dir;
  for (const auto& row : rows) {
    WriteBytes(dir / "expected", row.expected);
    WriteBytes(dir / "written", row.written);
    // The labels stand in for the file names and times in diff's head lines, which would differ
    // from run to run.
    const std::string command = "diff -u --label expected/x --label written/x '" +
                                (dir / "expected").string() + "' '" + (dir / "written").string() +
                                "' >'" + (dir / "diff").string() + "'";
    // diff exits with 1 when the files differ, so a status other than 0 is expected; -1 means that
    // no process could be started.
    ASSERT_NE(std::system(command.c_str()), -1);
    EXPECT_EQ(testing::UnifiedDiff(row.expected, row.written, "expected/x", "written/x"),
              ReadBytes(dir / "diff"))
        << row.what;
  }
}
#endif

// The messages of a written mail folder, mbox or Maildir, each as its bytes.
std::vector<std::string> MessagesIn(const std::filesystem::path& out, MailFormat format) {
  std::vector<std::string> messages;
  for (auto& [name, bytes] : FilesUnder(out)) {
    // In the other formats a file is one message.
    if (format != MailFormat::Mbox) {
      messages.push_back(bytes);
      continue;
    }
    // Every message starts with its "From " line; quoting keeps any other
    // line from starting so.
    std::size_t start = 0;
    while (start < bytes.size()) {
      std::size_t next = bytes.find("\nFrom ", start);
      // Steps over the LF that was found, so `next` is where the next "From " line starts. In
      // "From a\nX\n\nFrom b\n..." the search gives 9, `next` is 10 and `head` is 7, and the
      // message is the two bytes "X\n". The last message ends with the file, whose final empty
      // line is dropped in the same way.
      next = next == std::string::npos ? bytes.size() : next + 1;
      const std::size_t head = bytes.find('\n', start) + 1;
      // The empty line before the next "From " line is the mbox's own.
      messages.push_back(bytes.substr(head, next - head - 1));
      start = next;
    }
  }
  return messages;
}

// Splits at LF and takes one CR off each line, so both kinds of line end read alike. A line end at
// the very end adds no empty line: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> LinesOf(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string line(bytes.substr(start, end - start));
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The value of an upper-case hexadecimal digit, or -1. Callers test for -1 before they calculate
// with it.
int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;  // lower case is not what we write
}

// Base64 as a mail reader takes it; "?" marks what is no base64 at all.
std::string FromBase64(std::string_view text) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    // Padding ends the text, and bits left over from the last character are dropped.
    if (c == '=') break;
    const std::size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) return "?";
    bits = bits << 6 | static_cast<std::uint32_t>(value);
    // Each character brings six bits, and a byte is taken off as soon as eight are there. "QUI="
    // has the values 16, 20 and 8: after "U" 12 bits are held, the upper eight give "A" and four
    // stay; "I" makes them ten, which give "B" and leave two. Older bits run out at the top of
    // `bits`, and the mask hides those still there.
    if ((count += 6) >= 8) {
      count -= 8;
      bytes += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return bytes;
}

// A header field's value unfolded and its encoded-words decoded as RFC 2047
// says (blanks between two encoded-words go), each word checked: at most 75
// characters, whole UTF-8 characters. Failures are added to `faults`.
std::string DecodedFieldValue(std::string_view unfolded, std::vector<std::string>& faults) {
  std::string text;
  bool lastWasWord = false;
  // Blanks wait here until what follows them is known, since that decides whether they belong to
  // the text.
  std::string pendingBlank;
  std::size_t i = 0;
  while (i < unfolded.size()) {
    if (unfolded.substr(i).starts_with("=?")) {
      // The search starts after the ten characters of "=?UTF-8?Q?", because a payload that begins
      // with an escape, as in "=?UTF-8?Q?=E3", would otherwise show a "?=" too early.
      const std::size_t end = unfolded.find("?=", i + 10);
      const std::string_view word = unfolded.substr(i, end + 2 - i);
      // `end` has to be tested first: with no "?=" found, `word` was cut with a length that
      // wrapped round.
      if (end == std::string_view::npos ||
          !(word.starts_with("=?UTF-8?B?") || word.starts_with("=?UTF-8?Q?"))) {
        faults.push_back("\"=?\" that starts no encoded-word: " + std::string(unfolded));
        return text;
      }
      if (word.size() > 75) faults.push_back("encoded-word over 75: " + std::string(word));
      std::string bytes;
      // Ten characters in front and the closing "?=" go. The search above began ten characters in,
      // so a word has at least twelve and the length cannot fall below 0.
      const std::string_view payload = word.substr(10, word.size() - 12);
      if (word[8] == 'B') {
        bytes = FromBase64(payload);
      } else {
        for (std::size_t k = 0; k < payload.size(); ++k) {
          // In the Q encoding "_" stands for a blank; an underscore itself has to come as "=5F".
          if (payload[k] == '_') {
            bytes += ' ';
          } else if (payload[k] == '=' && k + 2 < payload.size() + 0 &&
                     HexValue(payload[k + 1]) >= 0 && HexValue(payload[k + 2]) >= 0) {
            bytes += static_cast<char>(HexValue(payload[k + 1]) * 16 + HexValue(payload[k + 2]));
            k += 2;
          } else {
            bytes += payload[k];
          }
        }
      }
      // Each word is decoded by itself, so a character whose bytes are split over two words is a
      // fault even though the joined bytes would be valid.
      for (std::size_t k = 0; k < bytes.size();) {
        char32_t character;
        std::size_t length;
        if (!DecodeUtf8(std::string_view(bytes).substr(k), character, length)) {
          faults.push_back("encoded-word not of whole characters: " + std::string(word));
          break;
        }
        k += length;
      }
      // Blanks between two words are dropped, those between plain text and a word are kept: two
      // words for "a" and "b" with a blank between give "ab", while a plain "a", a blank and a
      // word for "b" give "a b".
      if (!lastWasWord) text += pendingBlank;
      pendingBlank.clear();
      text += bytes;
      lastWasWord = true;
      i = end + 2;
    } else if (unfolded[i] == ' ') {
      pendingBlank += ' ';
      ++i;
    } else {
      text += pendingBlank;
      pendingBlank.clear();
      text += unfolded[i++];
      lastWasWord = false;
    }
  }
  return text + pendingBlank;
}

// Quoted-printable text decoded, each physical line checked: at most 76
// characters, no blank left bare at its end, only "=XX" escapes.
std::string DecodedQuotedPrintable(const std::vector<std::string>& lines,
                                   std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& line : lines) {
    // The "=" of a soft line break counts towards the 76.
    if (line.size() > 76) faults.push_back("quoted-printable line over 76: " + line);
    if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
      faults.push_back("blank at the end of a quoted-printable line: " + line);
    }
    bool soft = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
      if (line[k] != '=') {
        text += line[k];
      } else if (k + 1 == line.size()) {
        // A "=" as the last character is a soft break: the lines "abc=" and "def" are one line of
        // text, "abcdef".
        soft = true;
      } else if (k + 2 < line.size() && HexValue(line[k + 1]) >= 0 && HexValue(line[k + 2]) >= 0) {
        text += static_cast<char>(HexValue(line[k + 1]) * 16 + HexValue(line[k + 2]));
        k += 2;
      } else {
        // The "=" is left out of the text, and the characters after it are read as ordinary ones.
        faults.push_back("bad escape: " + line);
      }
    }
    if (!soft) text += '\n';
  }
  return text;
}

// A message as a mail reader would see it. Field names are kept as written, and of two fields with
// the same name the later one stays.
struct WrittenMessage {
  std::map<std::string, std::string> fields;  // unfolded, decoded
  std::string text;                           // decoded, lines ended by LF
};

// One standard-form message read from its bytes, checking every rule of
// the form on the way.
WrittenMessage ReadStandardMessage(const std::string& bytes, std::vector<std::string>& faults) {
  WrittenMessage message;
  const std::vector<std::string> lines = LinesOf(bytes);
  std::size_t i = 0;
  std::string name, value;
  // A field is complete only when the next one starts or the head ends, because folded lines may
  // still add to it. Before the first field `name` is empty and nothing is stored.
  const auto endField = [&] {
    if (!name.empty()) message.fields[name] = DecodedFieldValue(value, faults);
    name.clear();
  };
  // The loop stops at the first empty line and leaves `i` on it; the body is taken from the line
  // after.
  for (; i < lines.size() && !lines[i].empty(); ++i) {
    const std::string& line = lines[i];
    if (line.size() > 78) faults.push_back("header line over 78: " + line);
    for (char c : line) {
      // The casts matter where char is signed: a byte from 0x80 up would be negative and fall on
      // the wrong side of the comparison. A tab counts as a fault too.
      if (static_cast<unsigned char>(c) > 0x7E || static_cast<unsigned char>(c) < 0x20) {
        faults.push_back("header line not printable ASCII: " + line);
        break;
      }
    }
    if (line[0] == ' ') {
      value += line;  // unfolding keeps the blank
    } else {
      endField();
      // A line without ": " becomes a name with an empty value, so it shows up as a missing field
      // rather than ending the reading.
      const std::size_t colon = line.find(": ");
      name = line.substr(0, colon);
      value = colon == std::string::npos ? "" : line.substr(colon + 2);
    }
  }
  endField();
  // A message with no empty line leaves `i` at the end of the lines; std::min then keeps the start
  // within them, and the body is empty.
  const std::vector<std::string> body(
      lines.begin() + static_cast<std::ptrdiff_t>(std::min(i + 1, lines.size())), lines.end());
  // A missing field reads as an empty string here, and the body is then held to the 8bit rule.
  if (message.fields["Content-Transfer-Encoding"] == "quoted-printable") {
    message.text = DecodedQuotedPrintable(body, faults);
  } else {
    for (const std::string& line : body) {
      if (line.size() > 998) faults.push_back("8bit line over 998 bytes");
      message.text += line + "\n";
    }
  }
  return message;
}

// The prefix as typed: every character kept in the standard form, the
// markers "\#" and "¥#" replaced; the classic form has only what code page
// 932 holds.
TEST(MailForms, PrefixKeepsWhatWasTyped) {
  TempDir dir;
  // The name is filled up with blanks to 17 bytes, so that the subject starts in its column. The
  // number 00042 becomes the file name and takes the place of the markers.
  WriteBytes(dir / "p.log",
             "00042/00000 ID00000001Name             Subject\r\n"
             "(  5)  97/03/14 18:05\r\n\r\ntext\r\n");
  struct Case {
    MailEncoding encoding;
    std::string prefix, subject;
  };
  // The control character \x01 comes out as a blank, and with the one set between prefix and
  // subject that makes two. The bytes FF, C0 and 80 form no character and give one "?" each. Code
  // page 932 has neither "€" nor "☃", but it has "髙".
  const Case cases[] = {
      {MailEncoding::Utf8, "€☃ \\# ¥# 髙\x01", "€☃ 00042 00042 髙  Subject"},
      {MailEncoding::Utf8, "bad\xFF\xC0\x80", "bad??? Subject"},
      {MailEncoding::ShiftJis, "€☃ ¥# 髙", Utf8ToCp932("?? 00042 髙 Subject")},
  };
  for (const Case& c : cases) {
    // Without this, a conversion that wrote no file could be judged by the file of the case
    // before.
    std::filesystem::remove_all(dir / "out");
    ConversionRequest request{dir / "p.log", {dir / "out", c.prefix}};
    request.output.encoding = c.encoding;
    ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(request)));
    const std::string bytes = ReadBytes(dir / "out" / "00042.eml");
    // The classic form has the code page 932 bytes bare in its head, so the line is looked for as
    // it stands. The line ends on both sides make sure that the whole field matches.
    if (c.encoding == MailEncoding::ShiftJis) {
      EXPECT_NE(bytes.find("\r\nSubject: " + c.subject + "\r\n"), std::string::npos) << bytes;
      continue;
    }
    std::vector<std::string> faults;
    WrittenMessage message = ReadStandardMessage(bytes, faults);
    EXPECT_EQ(message.fields["Subject"], c.subject);
    // The text after << is evaluated only when the check fails, and then there is a first fault to
    // show.
    EXPECT_TRUE(faults.empty()) << faults.front();
  }
}

// Header values and text lines that test the limits of the standard form,
// each as the log has it (code page 932), and what a reader must get back.
// 8bit holds lines of up to 998 bytes once decoded (line end not counted);
// one byte more, or an mbox line read as "From ", makes the text
// quoted-printable.
TEST(MailForms, TheTransferEncodingFollowsTheLongestDecodedLine) {
  const std::string kana = Utf8ToCp932("ア");  // 2 bytes in the log, 3 once decoded
  // 332 kana take 664 bytes in the log and 996 once decoded, so "xx" brings them to 998, the most
  // that 8bit holds. 333 kana make 999 decoded but 666 in the log: a limit measured on the log's
  // bytes would choose wrongly.
  std::string kana332, kana333;
  for (int i = 0; i < 332; ++i) kana332 += kana;
  kana333 = kana332 + kana;
  const struct {
    const char* what;
    std::string body;
    const char* eml;
    const char* mbox;
  } rows[] = {
      {"998 bytes", std::string(998, 'x'), "8bit", "8bit"},
      {"999 bytes", std::string(999, 'x'), "quoted-printable", "quoted-printable"},
      {"996 bytes decoded", kana332 + "xx", "8bit", "8bit"},
      {"999 bytes decoded", kana333, "quoted-printable", "quoted-printable"},
      {"a From line", "ok\r\nFrom here", "8bit", "quoted-printable"},
  };
  std::string log;
  // Messages are numbered from 1 in the order of the rows, which is how a written message is
  // traced back to its row below.
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    char header[64];
    std::snprintf(header, sizeof header, "%05zu/00000 ID%08zuName             ", i + 1, i + 1);
    log += std::string(header) + "Subject\r\n(  5)  97/03/14 18:05\r\n\r\n" + rows[i].body + "\r\n";
  }
  TempDir dir;
  WriteBytes(dir / "lines.log", log);
  for (const MailFormat format : {MailFormat::Eml, MailFormat::Mbox}) {
    // Each format gets its own folder, since MessagesIn takes every file it finds as mail.
    const std::filesystem::path out = dir / ("out" + std::to_string(static_cast<int>(format)));
    ConversionRequest request{dir / "lines.log", {out, ""}};
    request.output.encoding = MailEncoding::Utf8;
    request.output.format = format;
    ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(request)));
    for (const std::string& bytes : MessagesIn(out, format)) {
      std::vector<std::string> faults;
      WrittenMessage message = ReadStandardMessage(bytes, faults);
      // The id starts with "<" and the five-digit number, so "00003" leads to rows[2]. std::stoi
      // reads decimal, and the leading zeros do no harm.
      const auto& row = rows[std::stoi(message.fields["Message-Id"].substr(1, 5)) - 1];
      EXPECT_EQ(message.fields["Content-Transfer-Encoding"],
                format == MailFormat::Eml ? row.eml : row.mbox)
          << row.what;
    }
  }
}

// Sends each case through all three formats as UTF-8 and expects the reader to get back the very
// subject and text, with no rule broken on the way.
TEST(MailForms, StandardFormKeepsEveryLimitAndEveryCharacter) {
  struct Case {
    std::string subject;  // log bytes
    std::string body;     // one text line, log bytes
  };
  // 90 letters without a blank: there is no place to fold them, yet a head line may have 78
  // characters at most.
  const std::string longAscii(90, 'w');
  // Among the subjects are one that looks like an encoded-word and must still read back as plain
  // text, and mixtures of ASCII with wide characters. The bodies put "=", blanks, a tab and "From
  // " where escaping, line breaks or mbox quoting could change them.
  const Case cases[] = {
      {Utf8ToCp932("日本語の題名がとても長く続いていく場合の折り返しを確かめるための題名です"),
       Utf8ToCp932(std::string(30, ' ') + "行末の空白   ")},
      // Over 998 bytes: quoted-printable, blanks at the end escaped.
      {"Long", std::string(1100, 'x') + "   "},
      {"A plain subject of many words that is longer than one line of the head",
       std::string(75, 'x') + "=" + std::string(10, 'y')},
      {longAscii, Utf8ToCp932("ｱｲｳｴｵ") + std::string(200, '=')},
      {"=?UTF-8?B?abc?= and ?= and =? stay text", "From the start=?UTF-8?Q?x?="},
      {Utf8ToCp932("混在 mixed ﾊﾝｶｸ ①②③ text 髙﨑"),
       Utf8ToCp932(std::string(1000, 'a') + "漢字\t")},
      {Utf8ToCp932("a①") + std::string(60, 'b') + Utf8ToCp932("①"), std::string(76, 'F')},
  };
  const std::string prefix = "[\\#]";
  std::string log;
  int number = 0;
  for (const Case& c : cases) {
    char header[64];
    std::snprintf(header, sizeof header, "%05d/00000 ID%08dName             ", number + 1,
                  number + 1);
    ++number;
    log += header + c.subject + "\r\n(  5)  97/03/14 18:05\r\n\r\n" + c.body + "\r\n";
  }
  TempDir dir;
  WriteBytes(dir / "limits.log", log);
  for (const MailFormat format : {MailFormat::Eml, MailFormat::Mbox, MailFormat::Maildir}) {
    const std::filesystem::path out = dir / ("out" + std::to_string(static_cast<int>(format)));
    ConversionRequest request{dir / "limits.log", {out, prefix}};
    request.output.encoding = MailEncoding::Utf8;
    request.output.format = format;
    ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(request)));
    const std::vector<std::string> messages = MessagesIn(out, format);
    // An mbox split at a text line taken for a "From " line would give too many messages and stop
    // here.
    ASSERT_EQ(messages.size(), std::size(cases));
    for (const std::string& bytes : messages) {
      std::vector<std::string> faults;
      WrittenMessage message = ReadStandardMessage(bytes, faults);
      // The case is found by the number in the message, not by its place in the list, as file
      // names need not sort in the log's order.
      const std::string stem = message.fields["Message-Id"].substr(1, 5);
      const Case& c = cases[std::stoi(stem) - 1];
      EXPECT_EQ(message.fields["Subject"], "[" + stem + "] " + Cp932ToUtf8(c.subject)) << stem;
      // The reader ends each line with LF, hence the one added to the body.
      EXPECT_EQ(message.text, Cp932ToUtf8(c.body) + "\n") << stem;
      EXPECT_TRUE(faults.empty()) << stem << ": " << faults.front();
    }
  }
}

// A name of half-width katakana as long as the log allows (17 bytes): the
// From field folds once at most, the address never alone on a third line,
// and reads back as written.
TEST(MailForms, LongKatakanaNamesFoldOnce) {
  TempDir dir;
  std::string log;
  for (int length = 1; length <= 17; ++length) {
    std::string name;
    // Each katakana is a single byte, from 0xB1 for the first to 0xC1 for the seventeenth.
    for (int k = 0; k < length; ++k) name += static_cast<char>(0xB1 + k);  // ｱｲｳ...
    // Filled up with blanks to the width of the name field, or the subject would start too early.
    name.resize(17, ' ');
    char header[32];
    std::snprintf(header, sizeof header, "%05d/00000 ID%08d", length, length);
    log += header + name + "subject\r\n(  5)  97/03/14 18:05\r\ntext\r\n";
  }
  WriteBytes(dir / "names.log", log);
  ConversionRequest request{dir / "names.log", {dir / "out", ""}};
  request.output.encoding = MailEncoding::Utf8;
  ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(request)));
  for (int length = 1; length <= 17; ++length) {
    char file[16];
    std::snprintf(file, sizeof file, "%05d.eml", length);
    const std::string bytes = ReadBytes(dir / "out" / file);
    std::vector<std::string> faults;
    const WrittenMessage message = ReadStandardMessage(bytes, faults);
    EXPECT_TRUE(faults.empty()) << file << ": " << faults.front();
    std::string name;
    for (int k = 0; k < length; ++k)
      name += Cp932ToUtf8(std::string(1, static_cast<char>(0xB1 + k)));
    char id[16];
    std::snprintf(id, sizeof id, "ID%08d", length);
    EXPECT_EQ(message.fields.at("From"), name + " <" + id + "@niftyserve.or.jp>") << file;
    const std::size_t from = bytes.find("From: ");
    // Taken up to the Subject field, which has to follow From directly for the count of lines
    // below to be that of From alone.
    const std::size_t end = bytes.find("\r\nSubject: ");
    ASSERT_NE(end, std::string::npos);
    const std::string field = bytes.substr(from, end - from);
    // The line end that closes the field is not part of `field`, so a count of 0 means not folded
    // and 1 means folded once.
    EXPECT_LE(std::count(field.begin(), field.end(), '\n'), 1) << file << ":\n" << field;
  }
}

}  // namespace
}  // namespace pelavoro
