// The ids every writer takes as the run decided them: the escaped log id
// and the member's address.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "messages/MessageIds.h"

namespace pelavoro {
namespace {

TEST(MessageIds, EscapedTextKeepsLettersDigitsDashAndUnderscore) {
  const struct {
    std::string bytes, escaped;
  } rows[] = {
      {"ABC12345", "ABC12345"}, {"a-b_c", "a-b_c"}, {"a b.c=d", "a=20b=2Ec=3Dd"},
      {"\x83\x40", "=83=40"},   {"", "="},
  };
  for (const auto& row : rows) EXPECT_EQ(EscapedIdText(row.bytes), row.escaped) << row.bytes;
}

// A log id from a long file name is cut between whole escapes, so that it
// stays reversible and fits a Maildir file name.
TEST(MessageIds, TheLogIdIsTheGivenOneOrTheFileNameEscapedAndCut) {
  const std::string a198(198, 'a'), a199(199, 'a'), a200(200, 'a');
  const struct {
    std::filesystem::path log;
    std::string given, id;
  } rows[] = {
      {"/logs/forum.log", "", "forum"},
      {"/logs/my forum.txt", "", "my=20forum"},
      {"/logs/forum.log", "f=2Erum", "f=2Erum"},  // escaped already, taken as it is
      {"/logs/" + a200 + "b.log", "", a200},
      {"/logs/" + a199 + ".b.log", "", a199},  // "=" would be the 200th byte
      {"/logs/" + a198 + ".b.log", "", a198},  // "=2" would be the last two
      {"/logs/" + a198 + "bc.log", "", a198 + "bc"},
  };
  for (const auto& row : rows) {
    const std::string id = LogIdOf(row.log, row.given);
    EXPECT_EQ(id, row.id) << row.log;
    EXPECT_LE(id.size(), kMaxLogIdLength);
  }
}

TEST(MessageIds, TheMemberAddressEscapesTheId) {
  EXPECT_EQ(MemberAddress("ABC12345"), "ABC12345@niftyserve.or.jp");
  EXPECT_EQ(MemberAddress("A B"), "A=20B@niftyserve.or.jp");
  std::string out = "<";
  AppendMemberAddress(out, "x.y");
  EXPECT_EQ(out, "<x=2Ey@niftyserve.or.jp");
}

}  // namespace
}  // namespace pelavoro
