// The pieces a message's text goes through on its way into a store, fed
// from memory: quoted-printable, the quoting of "From " lines, LF line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/FromQuoting.h"
#include "mail/LineEnds.h"
#include "mail/QuotedPrintable.h"

namespace pelavoro {
namespace {

using Lines = std::vector<std::string>;

// The physical lines of `line` in quoted-printable, fed `pieceSize` bytes
// at a time (0: at once).
Lines QuotedPrintable(const std::string& line, bool escapeLineStart, std::size_t pieceSize) {
  // One encoder takes all the pieces of a line, because its column, a blank that may turn out to
  // be the last byte, and the start of a physical line must carry over from one call to the next.
  QuotedPrintableLine encoder(escapeLineStart);
  Lines physical;
  const auto put = [&physical](std::string_view text) { physical.emplace_back(text); };
  // An empty line would never enter the loop below and so give no physical line, where one empty
  // line is expected. A piece size of 0 would never move the loop on.
  if (pieceSize == 0 || line.empty()) {
    encoder.Add(line, true, put);
    return physical;
  }
  // The second argument is true for the last piece only: 12 bytes in pieces of 3 end at `at` 9, as
  // 9 + 3 reaches 12. substr shortens a last piece that is not full.
  for (std::size_t at = 0; at < line.size(); at += pieceSize) {
    encoder.Add(std::string_view(line).substr(at, pieceSize), at + pieceSize >= line.size(), put);
  }
  return physical;
}

// A physical line holds at most 76 characters, the "=" of a soft break included, so 75 are left
// for text. After 74 characters the three of "=3D" no longer fit before a break and move down
// whole. A blank before a soft break is not last on its line, since "=" follows it, and needs no
// escape. With `mbox` set, "F" and ">" are escaped at the start of a physical line, also one begun
// by a soft break.
TEST(QuotedPrintable, LinesWithinTheirLimitAndEscapedWhereNeeded) {
  const std::string a74(74, 'a'), a75(75, 'a');
  struct Case {
    const char* what;
    std::string line;
    bool mbox;
    Lines expected;
  };
  const Case cases[] = {
      {"printable ASCII as it is", "Re: a, b; c!", false, {"Re: a, b; c!"}},
      {"an empty line", "", false, {""}},
      {"\"=\" escaped", "a=b", false, {"a=3Db"}},
      {"blanks inside stay", "a b\tc", false, {"a b\tc"}},
      {"a space at the end escaped", "end ", false, {"end=20"}},
      {"a tab at the end escaped", "end\t", false, {"end=09"}},
      {"eight-bit bytes", "\xE3\x81\x82", false, {"=E3=81=82"}},
      {"control bytes and DEL", std::string("\x01\x7F", 2), false, {"=01=7F"}},
      {"75 characters fit one line", a75, false, {a75}},
      {"the 76th goes after a soft break", a75 + "b", false, {a75 + "=", "b"}},
      {"an escape is never cut", a74 + "=", false, {a74 + "=", "=3D"}},
      {"a blank before a soft break stays", a74 + " b", false, {a74 + " =", "b"}},
      {"mbox: F at a line start", "From me", true, {"=46rom me"}},
      {"mbox: > at a line start", ">From me", true, {"=3EFrom me"}},
      {"mbox: F inside a line", "xFrom", true, {"xFrom"}},
      {"mbox: F after a soft break", a75 + "F", true, {a75 + "=", "=46"}},
      {"other stores: F as it is", "From me", false, {"From me"}},
  };
  for (const Case& c : cases) {
    // The result must not depend on the cuts: in pieces of 1, the space of "a b" ends its piece
    // but not the line, and must still come out unescaped.
    for (std::size_t pieceSize : {0, 1, 3}) {
      EXPECT_EQ(QuotedPrintable(c.line, c.mbox, pieceSize), c.expected)
          << c.what << ", pieces of " << pieceSize;
    }
  }
}

// A line of any number of ">" followed by "From " gets one more ">", so a reader that takes one
// away gets the text back. For this rule a lone LF starts a line too, though elsewhere it is part
// of its line.
TEST(FromQuoting, LinesAnMboxReaderSplitsAtGetOneMoreQuote) {
  struct Case {
    const char* what;
    std::string text;  // lines ended by CR LF, or a lone LF inside one
    std::string quoted;
  };
  const Case cases[] = {
      {"a From line", "From me\r\n", ">From me\r\n"},
      {"a quoted one", ">>From me\r\n", ">>>From me\r\n"},
      {"no space after From", "From:\r\n", "From:\r\n"},
      {"a space before From", " From me\r\n", " From me\r\n"},
      {"a > and a space", "> From me\r\n", "> From me\r\n"},
      {"From inside a line", "xFrom me\r\n", "xFrom me\r\n"},
      {"after a lone LF", "a\nFrom b\r\n", "a\n>From b\r\n"},
      {"cut short by the line end", "Fro\r\n", "Fro\r\n"},
      {"only quotes", ">>\r\n", ">>\r\n"},
      {"the second line", "ok\r\nFrom x\r\n", "ok\r\n>From x\r\n"},
      {"a > inside From", "Fr>om x\r\n", "Fr>om x\r\n"},
  };
  for (const Case& c : cases) {
    // The rows need no flag of their own: a text holds such a line exactly when quoting changes
    // it.
    EXPECT_EQ(HoldsFromLine(c.text), c.text != c.quoted) << c.what;
    // Whole lines with LF ends, in one pass.
    std::string lineFeeds = c.quoted;
    // Only the CR of each pair is erased, so a lone LF stays as it is: "a\n>From b\r\n" becomes
    // "a\n>From b\n".
    for (std::size_t at; (at = lineFeeds.find("\r\n")) != std::string::npos;) {
      lineFeeds.erase(at, 1);
    }
    std::string rewritten;
    AppendWithLineFeeds(rewritten, c.text, true);
    EXPECT_EQ(rewritten, lineFeeds) << c.what;
    // A line too long to be held, in pieces of every size.
    for (std::size_t pieceSize = 1; pieceSize <= 6; ++pieceSize) {
      // "From " has five bytes, so sizes 1 to 6 cut it at each of its places and also leave it
      // whole. The quoter serves all lines of a row and must start afresh after each.
      FromQuoter quoter;
      std::string out;
      ForEachLine(c.text, [&](std::string_view line) {
        for (std::size_t at = 0; at < line.size(); at += pieceSize) {
          quoter.Add(line.substr(at, pieceSize), out);
        }
        // EndLine takes `out` as well: "Fro" ends before it is known whether the line is a From
        // line, and its bytes must still come out.
        quoter.EndLine(out);
        // ForEachLine hands over a line without its CR LF, so it is put back before comparing.
        out += "\r\n";
      });
      EXPECT_EQ(out, c.quoted) << c.what << ", pieces of " << pieceSize;
    }
  }
  // The check needs the whole "From " after the quotes; quotes alone or a word cut short do not
  // count.
  EXPECT_TRUE(NeedsFromQuote(">>From x"));
  EXPECT_FALSE(NeedsFromQuote(">>"));
  EXPECT_FALSE(NeedsFromQuote(">>Fro"));
}

TEST(LineEnds, CrLfLinesWithLineFeedsAndOneByOne) {
  struct Case {
    const char* what;
    std::string lines;
    std::string lineFeeds;
    Lines each;
  };
  // Empty text gives no line at all, while a single CR LF gives one empty line. Text after the
  // last CR LF counts as a line, and no end is added to it.
  const Case cases[] = {
      {"two lines", "a\r\nb\r\n", "a\nb\n", {"a", "b"}},
      {"an empty line between", "a\r\n\r\nc\r\n", "a\n\nc\n", {"a", "", "c"}},
      {"a lone LF is part of its line", "a\nb\r\n", "a\nb\n", {"a\nb"}},
      {"a last line without its end", "a\r\nb", "a\nb", {"a", "b"}},
      {"only a line end", "\r\n", "\n", {""}},
      {"nothing", "", "", {}},
      {"From lines left alone unless asked", "From x\r\n", "From x\n", {"From x"}},
  };
  for (const Case& c : cases) {
    // Text already in the string shows that the function appends and does not overwrite.
    std::string out = "kept:";
    AppendWithLineFeeds(out, c.lines, false);
    EXPECT_EQ(out, "kept:" + c.lineFeeds) << c.what;
    Lines each;
    ForEachLine(c.lines, [&each](std::string_view line) { each.emplace_back(line); });
    EXPECT_EQ(each, c.each) << c.what;
  }
}

}  // namespace
}  // namespace pelavoro
