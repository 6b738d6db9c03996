/*
 * Checks how the values read from a log become the header of a mail message, and how the message's
 * bytes reach its file. A log date is parsed first and then written in one of two forms, local
 * time with its zone for the mail header or UTC for an mbox. The header block joins the finished
 * date with the member, the number and the subject, whose prefix may hold a marker for the number.
 * The writer is opened in a folder, given pieces and closed; without the close its file does not
 * stay.
 */
#include <gtest/gtest.h>

#include "file/FileFailure.h"
#include "mail/ClassicHeader.h"
#include "mail/MessageWriter.h"
#include "mail/SubjectPrefix.h"
#include "messages/LogDate.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {
namespace {

TEST(MessageFile, ExpandPrefix) {
  struct Case {
    std::string prefix, expected;
  };
  // The marker is a backslash and "#", two bytes. The text is Shift_JIS, where a backslash byte
  // can be the second half of a character: after 0x83 it belongs to the katakana and starts no
  // marker, so the search has to go by characters and not by bytes.
  const Case cases[] = {
      {"[\\#]", "[00123]"},
      {"\\#", "00123"},
      {"\\#\\#", "0012300123"},
      {"Re\\#x", "Re00123x"},
      {"no marker", "no marker"},
      {"\\\\#", "\\00123"},          // leftmost match, no overlap
      {"\x83\\#", "\x83\\#"},        // katakana + "#": no marker
      {"\x83\\\\#", "\x83\\00123"},  // the second 92 starts one
      {"#\\", "#\\"},
      {"   ", "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandPrefix(c.prefix, "00123"), c.expected) << c.prefix;
  EXPECT_EQ(ExpandPrefix("\\#", "\\#"), "\\#");  // the number is not searched again
}

// The date text as the mail date it gives; nullopt for no real date.
std::optional<std::string> ConvertLogDate(std::string_view dateText, int currentYear) {
  // The year is passed in, not taken from the clock, so that the rows on two-digit years give the
  // same result whenever the test runs.
  const std::optional<LogDate> date = ParseLogDate(dateText, currentYear);
  if (!date) return std::nullopt;
  return MailDate(*date);
}

TEST(MessageFile, ConvertLogDate) {
  struct Case {
    std::string text;
    int year;
    std::string expected;  // empty: the conversion fails
  };
  // A two-digit year falls between 50 years before the current one and 49 after it: in 2025, 75 is
  // 1975 and 74 is 2074; in 2026, 75 has moved on to 2075. A year of four digits is taken as it
  // is. The day must exist in its month, so 29 February passes in 2000 and 1996 but not in 2001,
  // and text after the minutes fails the whole date.
  const Case cases[] = {
      {"97/03/14 12:34", 2025, "14 Mar 1997 12:34:00"},
      {"97/03/05 09:00", 2025, "5 Mar 1997 09:00:00"},
      {"75/12/31 23:59", 2025, "31 Dec 1975 23:59:00"},
      {"74/01/01 00:00", 2025, "1 Jan 2074 00:00:00"},
      {"00/02/29 00:00", 2025, "29 Feb 2000 00:00:00"},
      {"01/02/29 00:00", 2025, ""},
      {"96/02/29 00:00", 2025, "29 Feb 1996 00:00:00"},
      {"97/04/31 12:00", 2025, ""},
      {"97/03/14 24:00", 2025, ""},
      {"97/03/14 12:60", 2025, ""},
      {"99/13/45 25:61", 2025, ""},
      {"97/00/14 12:00", 2025, ""},
      {"97/03/00 12:00", 2025, ""},
      {"76/06/01 10:00", 2026, "1 Jun 1976 10:00:00"},  // the window moves with the year
      {"75/06/01 10:00", 2026, "1 Jun 2075 10:00:00"},
      {"97/ 3/ 4  1: 2", 2025, "4 Mar 1997 01:02:00"},  // blanks before numbers
      {"97/03/14 12:34x", 2025, ""},
      {"", 2025, ""},
      {"1997/03/14 12:34", 2025, "14 Mar 1997 12:34:00"},
  };
  for (const auto& c : cases) {
    // An optional without a value is not equal to an empty string, so failures are compared with
    // nullopt.
    if (c.expected.empty()) {
      EXPECT_EQ(ConvertLogDate(c.text, c.year), std::nullopt) << c.text;
    } else {
      EXPECT_EQ(ConvertLogDate(c.text, c.year), c.expected) << c.text;
    }
  }
}

std::string HeaderBlock(const MessageValues& values, std::string_view prefix) {
  std::string block;
  AppendHeaderBlock(block, values, prefix);
  return block;
}

// The header fields are number, member id, name and subject, in that order. The reply number stays
// empty, which leaves out the References line.
MessageValues SampleValues() {
  MessageValues values;
  values.header = {"00123", "ABC01234", "Name", "Subject"};
  values.formattedDate = "14 Mar 1997 12:34:00";
  return values;
}

// The "From " line of an mbox carries no zone and is read as UTC: the log's
// Japan time goes back nine hours, across days, months, years and 29 February.
TEST(MessageFile, MboxDateIsUtc) {
  // 08:59 on 1 March 1997 is still 23:59 on 28 February, and 09:00 is exactly midnight. The
  // weekday is that of the UTC day, and the day has two digits here, unlike in the mail date.
  const std::pair<const char*, const char*> cases[] = {
      {"97/03/14 12:34", "Fri Mar 14 03:34:00 1997"},
      {"97/03/01 08:59", "Fri Feb 28 23:59:00 1997"},
      {"97/03/01 09:00", "Sat Mar 01 00:00:00 1997"},
      {"00/01/01 00:00", "Fri Dec 31 15:00:00 1999"},
      {"00/03/01 05:00", "Tue Feb 29 20:00:00 2000"},
  };
  for (const auto& [text, expected] : cases) {
    // The result is dereferenced unchecked, so each row must hold a real date.
    EXPECT_EQ(MboxDate(*ParseLogDate(text, 2025)), expected) << text;
  }
}

TEST(MessageFile, HeaderBlockLines) {
  MessageValues values = SampleValues();
  EXPECT_EQ(HeaderBlock(values, ""),
            "From: Name <ABC01234@niftyserve.or.jp>\r\n"
            "Subject: Subject\r\n"
            "Date: 14 Mar 1997 12:34:00 +0900\r\n"
            "Message-Id: <00123>\r\n"
            "Content-Type: text/plain; charset=\"Shift_JIS\"\r\n"
            "Content-Transfer-Encoding: 8bit\r\n");
  // An empty name or subject keeps its line, and the blank beside it stays. The reply number adds
  // References between Message-Id and Content-Type.
  values.replyNumber = "00120";
  values.header.name = "";
  values.header.subject = "";
  EXPECT_EQ(HeaderBlock(values, "[\\#]"),
            "From:  <ABC01234@niftyserve.or.jp>\r\n"
            "Subject: [00123] \r\n"
            "Date: 14 Mar 1997 12:34:00 +0900\r\n"
            "Message-Id: <00123>\r\n"
            "References: <00120>\r\n"
            "Content-Type: text/plain; charset=\"Shift_JIS\"\r\n"
            "Content-Transfer-Encoding: 8bit\r\n");
  // The four blanks are one after the colon, two of the prefix and one that joins prefix and
  // subject. A prefix of blanks is thus used as given; only an empty one adds nothing.
  EXPECT_NE(HeaderBlock(values, "  ").find("\r\nSubject:    \r\n"), std::string::npos);
}

// A line feed in a value becomes a space, so "Bcc: someone" stays part of the subject and starts
// no header of its own.
TEST(MessageFile, LineFeedInLogValuesCannotAddHeaderLines) {
  MessageValues values = SampleValues();
  values.header.name = "Na\nme";
  values.header.memberId = "ID\nX";
  values.header.subject = "Sub\nBcc: someone";
  const std::string block = HeaderBlock(values, "");
  EXPECT_NE(block.find("From: Na me <ID X@niftyserve.or.jp>\r\n"), std::string::npos);
  EXPECT_NE(block.find("Subject: Sub Bcc: someone\r\n"), std::string::npos);
  // From is the first line, so a line feed left in the name or id would come before its CR LF. The
  // first one found must be the one that ends the line.
  EXPECT_EQ(block.find('\n', 0), block.find("\r\n") + 1);
}

TEST(MessageFile, WriterReplacesAnEarlierFileWithTheBytesGiven) {
  testing::TempDir dir;
  const auto path = dir / "00001.eml";
  testing::WriteBytes(path, "an older and much longer file of the same name");
  {
    const OutputFolder folder(dir.path());
    MessageWriter writer;
    writer.Open(folder, "00001.eml");
    writer.Write("H\r\n");
    // The lone LF must reach the file unchanged, without any translation of line ends.
    writer.Write("a\nb\r\n");
    writer.Write(std::string(100'000, 'x') + "\r\n");  // larger than the buffer
    // Close is what makes the file stay: the writer is destroyed at the end of this block, and the
    // file is read after that.
    writer.Close();
    EXPECT_FALSE(writer.IsOpen());
  }
  EXPECT_EQ(testing::ReadBytes(path), "H\r\na\nb\r\n" + std::string(100'000, 'x') + "\r\n");
}

TEST(MessageFile, WriterRemovesAFileLeftOpen) {
  testing::TempDir dir;
  const OutputFolder folder(dir.path());
  {
    // The writer goes out of scope without Close, and its destructor removes the unfinished file.
    // The folder is declared outside the block and outlives it.
    MessageWriter writer;
    writer.Open(folder, "x.eml");
    writer.Write("never finished\r\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.eml"));
  MessageWriter writer;
  // Naming a missing folder does not fail yet; Open does, as it does not create the folder.
  const OutputFolder missing(dir / "missing");
  EXPECT_THROW(writer.Open(missing, "x.eml"), IoFailureError);
}

}  // namespace
}  // namespace pelavoro
