/*
 * Checks how the outcome of a conversion is put into words. ReportOf turns one result, with an
 * optional language, into a box kind, a message, a reason, two follow-up flags and an exit status;
 * ArchiveReportOf gives the message for a summary of several logs. ErrorBoxMessage finishes such a
 * message for the error box, and DisplayedMessage is tried on strings of its own. The tests share
 * no state beyond the disk-full code and its sentence, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "file/FileHandle.h"
#include "report/ArchiveReport.h"
#include "report/MessageText.h"
#include "report/RunReport.h"

namespace pelavoro {
namespace {

#ifdef _WIN32
constexpr int kDiskFull = 112;  // ERROR_DISK_FULL
// The system's own sentence, which differs between Windows versions and wine.
const std::string kDiskFullText = ErrorText(kDiskFull);
#else
constexpr int kDiskFull = ENOSPC;
// Written out instead of taken from ErrorText, so the test pins the exact sentence for ENOSPC. A C
// library that words it differently fails the comparisons below.
const std::string kDiskFullText = "No space left on device";
#endif

TEST(RunReport, EachOutcomeSaysWhatHappenedAndWhatFollows) {
  struct Case {
    ConversionResult result;
    ReportBox box;
    std::string message, reason;
    bool openFolder, endProgram;
    int exitStatus;
  };
  // In this table the exit statuses run 0, 1, 2, 3. Written messages alone open the folder, and
  // the I/O failure alone ends the program. NotALog uses the plain box and leaves the reason
  // empty.
  const Case cases[] = {
      {MessagesWritten{12, "out"}, ReportBox::Message, "12" + std::string(kFilesWrittenMessage), "",
       true, false, 0},
      {NotALog{}, ReportBox::Message, std::string(kNotALogMessage), "", false, false, 1},
      {BadDate{"97/04/31 12:00", "00002", 17}, ReportBox::Error,
       "'97/04/31 12:00' は日付または時刻ではありません",
       "message 00002 at line 17 of the log has no real date", false, false, 2},
      {IoFailure{FileAction::Create, "out/00002.eml", kDiskFull}, ReportBox::Error,
       std::string(kIoFailureMessage), "cannot create out/00002.eml: " + kDiskFullText, false, true,
       3},
  };
  for (const auto& c : cases) {
    const RunReport report = ReportOf(c.result);
    EXPECT_EQ(report.box, c.box) << c.message;
    EXPECT_EQ(report.message, c.message);
    EXPECT_EQ(report.reason, c.reason);
    EXPECT_EQ(report.openFolder, c.openFolder) << c.message;
    EXPECT_EQ(report.endProgram, c.endProgram) << c.message;
    EXPECT_EQ(report.exitStatus, c.exitStatus) << c.message;
  }
}

// After an I/O failure the box's text stays the design's; its details say
// why, and how many whole messages stayed where, in the person's words.
TEST(RunReport, AnIoFailureSaysWhatStayedInItsDetails) {
  struct Case {
    // Empty and 0 are different: with no value the reason ends at the system's sentence, while 0
    // is said aloud as no message written whole.
    std::optional<std::size_t> whole;
    Language language;
    std::string reasonEnd;
  };
  const Case cases[] = {
      {3, Language::Japanese, "（書き出し済みの 3 個のメッセージは /d/~EML にあります）"},
      {0, Language::Japanese, "（書き出し済みのメッセージはありません）"},
      {1, Language::English, " (the 1 message written whole before it is in /d/~EML)"},
      {2, Language::English, " (the 2 messages written whole before it are in /d/~EML)"},
      {0, Language::English, " (no message had been written whole)"},
      {std::nullopt, Language::English, kDiskFullText},
  };
  for (const Case& c : cases) {
    IoFailure failure{FileAction::Write, "/d/~EML/00004.eml", kDiskFull};
    failure.wholeMessages = c.whole;
    failure.wholeIn = "/d/~EML";
    const RunReport report = ReportOf(failure, c.language);
    EXPECT_EQ(report.message, kIoFailureMessage);
    // Compares the end alone, because the action, path and system sentence come first and are
    // pinned by the test above.
    EXPECT_TRUE(report.reason.ends_with(c.reasonEnd)) << report.reason;
    EXPECT_EQ(report.reason.find('\n'), std::string::npos) << report.reason;
    EXPECT_TRUE(report.endProgram);
  }
}

// In Japanese a blank sets off a path or a Latin word, never a Japanese one
// from the next: "…のフォルダに", not "…のフォルダ に".
TEST(RunReport, JapaneseTextsHaveNoBlankBetweenJapaneseWords) {
  // Works on UTF-8 bytes, where 0x80 and above belong to a non-ASCII character. "ダ に" is caught,
  // "/tmp/out に" is not, because 't' stands before the blank. The casts matter where char is
  // signed: such bytes would be negative and never reach 0x80. Testing i + 1 < size() keeps both
  // neighbours in range, even for an empty text.
  const auto strayBlank = [](const std::string& text) {
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
      const auto before = static_cast<unsigned char>(text[i - 1]);
      const auto after = static_cast<unsigned char>(text[i + 1]);
      if (text[i] == ' ' && after >= 0x80 && (before >= 0x80 || before == ')')) return true;
    }
    return false;
  };
  const MailFormat formats[] = {MailFormat::Eml, MailFormat::Mbox, MailFormat::Maildir,
                                MailFormat::Html};
  for (const MailFormat format : formats) {
    for (const MailEncoding encoding : {MailEncoding::ShiftJis, MailEncoding::Utf8}) {
      const std::string single =
          ReportOf(MessagesWritten{3, "/tmp/out", format, encoding, "/tmp/out/forum"},
                   Language::Japanese)
              .message;
      EXPECT_FALSE(strayBlank(single)) << single;
      ArchiveSummary summary;
      summary.logs = 2;
      summary.converted = 2;
      summary.messages = 6;
      summary.outputFolder = "/tmp/out";
      summary.format = format;
      summary.encoding = encoding;
      const std::string many = ArchiveReportOf(summary, Language::Japanese).message;
      EXPECT_FALSE(strayBlank(many)) << many;
      // The blank after the path must survive, so a text stripped of all its blanks does not pass.
      EXPECT_NE(many.find("/tmp/out "), std::string::npos) << many;
    }
  }
}

// The date goes in as Shift_JIS bytes and comes out as UTF-8. Its literal is split because "\x4f7"
// would be read as one longer escape.
TEST(RunReport, ShiftJisDateTextIsShownAsText) {
  // A full-width digit in the date text: 0x82 0x4F is "０".
  const RunReport report =
      ReportOf(BadDate{"\x82\x4f"
                       "7/04/31 12:00",
                       "00002", 3});
  EXPECT_EQ(ErrorBoxMessage(report.message), "'０7/04/31 12:00' は日付または時刻ではありません.");
}

TEST(MessageText, MessageBoxShowsAmpersandAndNewlines) {
  // A doubled ampersand shrinks to one, a single one stays, and CR LF becomes LF.
  EXPECT_EQ(DisplayedMessage("a&&b\r\nc&d"), "a&b\nc&d");
  // Pairs are taken once from the left: four give two, not one.
  EXPECT_EQ(DisplayedMessage("&&&&"), "&&");
}

TEST(MessageText, ErrorBoxAddsPeriodAfterLettersDigitsAndJapanese) {
  EXPECT_EQ(ErrorBoxMessage("abc"), "abc.");
  EXPECT_EQ(ErrorBoxMessage("9"), "9.");
  EXPECT_EQ(ErrorBoxMessage("ません"), "ません.");
  EXPECT_EQ(ErrorBoxMessage("done."), "done.");
  EXPECT_EQ(ErrorBoxMessage("what!"), "what!");
  // An empty message has no last character to judge and gets no period.
  EXPECT_EQ(ErrorBoxMessage(""), "");
}

}  // namespace
}  // namespace pelavoro
