// The names messages go by: the latest message of a number answered, and
// across the logs of one log id a message known by its whole text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/ConvertArchive.h"
#include "messages/NamingSink.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {
namespace {

using testing::CrLfLines;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

MessageValues Values(const std::string& number, const std::string& reply = "",
                     const std::string& member = "ID00000001") {
  MessageValues values;
  values.header.number = number;
  values.header.memberId = member;
  values.formattedDate = "14 Mar 1997 12:34:00";
  values.replyNumber = reply;
  return values;
}

std::uint64_t HashOf(const std::vector<std::string>& pieces) {
  TextHash hash;
  for (const std::string& piece : pieces) hash.Add(piece);
  return hash.Value();
}

TEST(TextHash, TheSameHoweverTheTextIsCut) {
  const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz\r\n";
  const std::uint64_t whole = HashOf({text});
  for (std::size_t a = 0; a <= text.size(); ++a) {
    for (std::size_t b = a; b <= text.size(); b += 3) {
      ASSERT_EQ(HashOf({text.substr(0, a), text.substr(a, b - a), text.substr(b)}), whole)
          << a << " " << b;
    }
  }
  // Texts that differ only in their end or a zero byte differ.
  EXPECT_NE(HashOf({"abc"}), HashOf({"abc", std::string(1, '\0')}));
  EXPECT_NE(HashOf({"abcdefgh"}), HashOf({"abcdefgi"}));
  EXPECT_NE(HashOf({""}), HashOf({std::string(8, '\0')}));
}

TEST(MessageNames, AReplyAnswersTheLatestMessageOfItsNumber) {
  MessageNames names;
  std::vector<std::string> got;
  for (MessageValues values :
       {Values("00001"), Values("00002", "00001"), Values("00001"), Values("00003", "00001"),
        Values("00004", "00002"), Values("00005", "00009")}) {
    names.Name(values);
    got.push_back(values.messageStem + "<" + values.replyNumber);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"00001<", "00002<00001", "00001-2<", "00003<00001-2",
                                           "00004<00002", "00005<00009"}));
}

TEST(SharedMessageNames, AcrossLogsByHeadAndText) {
  SharedMessageNames shared;
  const auto name = [&shared](std::vector<std::pair<MessageValues, std::string>> messages) {
    SharedMessageNames::NamesOfOneLog log(shared);
    std::vector<std::string> got;
    for (auto& [values, text] : messages) {
      log.Name(values);
      const bool waited = values.messageStem.empty();
      log.TextEnded(values, HashOf({text}));
      got.push_back(values.messageStem + (values.inEarlierLog ? " again" : "") +
                    (waited ? " waited" : "") + "<" + values.replyNumber);
    }
    return got;
  };
  EXPECT_EQ(name({{Values("00001"), "a"}, {Values("00001"), "b"}, {Values("00002"), "c"}}),
            (std::vector<std::string>{"00001<", "00001-2<", "00002<"}));
  // The same head with another text is another message; each earlier
  // message is had once; a reply answers the latest of its number.
  EXPECT_EQ(name({{Values("00001"), "b"},
                  {Values("00001"), "b"},
                  {Values("00001"), "z"},
                  {Values("00003", "00001"), "d"},
                  {Values("00002", "", "ID00000002"), "c"},
                  {Values("00004", "00002"), "e"}}),
            (std::vector<std::string>{"00001-2 again waited<", "00001-3 waited<", "00001-4 waited<",
                                      "00003<00001-4", "00002-2 waited<", "00004<00002-2"}));
  EXPECT_EQ(shared.Repeated(), 1u);
  EXPECT_EQ(shared.OwnIds(), 1u);  // the other 00002: 00001-3 and -4 came again in their log
}

// A message held for its text is passed on byte for byte, a line too long
// to be held in one piece too, and a text too long to be held at all
// (passed on before its end).
TEST(NamingSink, AHeldMessageIsWrittenAsAnyOther) {
  TempDir dir;
  const std::string head = "00001/00001 ID00000001Author           subject";
  const std::string date = "(  8)  97/03/14 12:34";
  std::string longText;
  for (int i = 0; i < 150000; ++i) longText += "a line of text in a very long message\r\n";
  for (const std::string& text :
       {CrLfLines({"", "line", std::string(100000, 'x'), "From here", "end"}), longText}) {
    for (const char* folder : {"a", "b", "alone"})
      std::filesystem::create_directories(dir / folder);
    WriteBytes(dir / "a" / "forum.log", CrLfLines({head, date}) + "other text\r\n");
    WriteBytes(dir / "b" / "forum.log", CrLfLines({head, date}) + text);
    WriteBytes(dir / "alone" / "forum.log", CrLfLines({head, date}) + text);
    for (const MailFormat format : {MailFormat::Eml, MailFormat::Mbox}) {
      for (const MailEncoding encoding : {MailEncoding::ShiftJis, MailEncoding::Utf8}) {
        ArchiveRequest request{.inputs = {dir / "a", dir / "b"}};
        request.output.folder = dir / "out";
        request.output.format = format;
        request.output.encoding = encoding;
        ASSERT_EQ(ConvertArchive(request).messages, 2u);
        ConversionRequest alone;
        alone.logPath = dir / "alone" / "forum.log";
        alone.output.folder = dir / "alone-out";
        alone.output.format = format;
        alone.output.encoding = encoding;
        ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(alone)));
        const bool eml = format == MailFormat::Eml;
        std::string held =
            ReadBytes(eml ? dir / "out" / "forum-2" / "00001-2.eml" : dir / "out" / "forum-2.mbox");
        const std::string written =
            ReadBytes(eml ? dir / "alone-out" / "00001.eml" : dir / "alone-out" / "forum.mbox");
        // Only the Message-Id differs.
        const std::size_t at = held.find("<00001-2");
        ASSERT_NE(at, std::string::npos);
        held.replace(at, 8, "<00001");
        EXPECT_TRUE(held == written) << held.size() << " bytes, not " << written.size();
        std::filesystem::remove_all(dir / "out");
        std::filesystem::remove_all(dir / "alone-out");
      }
    }
  }
}

}  // namespace
}  // namespace pelavoro
