// The html layer from memory: escaping, the folding searches compare,
// JavaScript strings, threads, and a whole log's pages through the sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/ConvertArchive.h"
#include "conversion/ConvertLogFile.h"
#include "html/HtmlText.h"
#include "html/SearchText.h"
#include "html/ShownDates.h"
#include "html/SiteNames.h"
#include "html/Threads.h"
#include "mail/OutputFolder.h"
#include "report/ArchiveReport.h"
#include "report/RunReport.h"
#include "support/ConverterRun.h"
#include "support/TestSupport.h"
#include "text/Cp932Decoder.h"

namespace pelavoro {
namespace {

using testing::ReadBytes;
using testing::RunConverter;
using testing::TempDir;

TEST(HtmlText, EscapesEveryByteThatCouldBeMarkup) {
  const struct {
    const char* description;
    std::string text;
    std::string html;
  } cases[] = {
      {"plain text and Japanese", "abc 日本語", "abc 日本語"},
      {"markup", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"an attribute broken out of", "\"><img src=x onerror='a'>",
       "&quot;&gt;&lt;img src=x onerror=&#39;a&#39;&gt;"},
      {"a reference as text", "&amp; &", "&amp;amp; &amp;"},
      {"tab and LF kept", "a\tb\nc", "a\tb\nc"},
      {"control characters shown", std::string("a\0b\x1b\r\x7f", 6), "a␀b␛␍␡"},
      {"the last byte", "x<", "x&lt;"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendEscapedHtml(out, c.text);
    EXPECT_EQ(out, c.html) << c.description;
  }
}

TEST(HtmlText, Cp932TextIsEscapedAfterDecoding) {
  std::string out, scratch;
  // "佐藤<" in code page 932: the second byte of a character is never markup.
  AppendCp932AsHtml(out, "\x8d\xb2\x93\xa1<\x83\x5c", scratch);
  EXPECT_EQ(out, "佐藤&lt;ソ");
}

TEST(HtmlText, JsStringsCannotEndTheirStringOrScript) {
  std::string out;
  AppendJsString(out, "a\"b\\c\n</script>\x01");
  EXPECT_EQ(out, "a\\\"b\\\\c\\n\\u003c/script>\\u0001");
}

TEST(HtmlText, SearchFoldingMatchesWidthsAndCase) {
  const struct {
    const char* description;
    std::string text;
    std::string folded;
  } cases[] = {
      {"ASCII letters in lower case", "ABC01234 Re:", "abc01234 re:"},
      {"full-width ASCII", "ＡＢＣ０１２３４！～", "abc01234!~"},
      {"the ideographic space", "山田　花子", "山田 花子"},
      {"half-width katakana", "ｿﾌﾄｳｪｱ", "ソフトウェア"},
      {"voiced marks joined", "ﾀﾞｳﾝﾛｰﾄﾞ ﾊﾟｿｺﾝ ｳﾞ", "ダウンロード パソコン ヴ"},
      {"half-width punctuation", "｢ｶﾅ｣｡", "「カナ」。"},
      {"a mark with nothing to join", "ﾞｱﾞ", "゛ア゛"},
      {"full-width mark after full-width kana", "カ゛は", "ガは"},
      {"kanji and hiragana unchanged", "漢字とかな", "漢字とかな"},
      {"the last kana of the table", "ﾝ", "ン"},
      {"what a script string escapes", "Ａ\"＼<\n＜", "a\"\\<\n<"},
      {"a cut character", "ab\xe3\x81", "ab\xe3\x81"},
      // Code page 932's form and the JIS form (and ⁓) of one character.
      {"wave dashes", "〜～⁓", "~~~"},
      {"minus signs", "−－-", "---"},
      {"pairs of Shift_JIS", "‖∥―—￠¢￡£￢¬", "‖‖——¢¢££¬¬"},
      {"near the pairs, unchanged", "‐‒–※〛〝￣￤", "‐‒–※〛〝￣￤"},
      {"a pair after kana, and kana after it", "ｶ〜ｶﾞ", "カ~ガ"},
      // Kana after kanji, in one run of what folds to itself.
      {"a mark joins the last kana of a run", "漢字とか゛ﾀﾞ", "漢字とがダ"},
      {"a combining mark joins it too", "あいか\xe3\x82\x99", "あいが"},
      {"a mark after a kanji stays", "漢゛", "漢゛"},
      {"a kana cut at the end of a run", "あい\xe3\x81", "あい\xe3\x81"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendSearchFolded(out, c.text);
    EXPECT_EQ(out, c.folded) << c.description;
    std::string js, escaped;
    AppendSearchFoldedJs(js, c.text);
    AppendJsString(escaped, c.folded);
    EXPECT_EQ(js, escaped) << c.description;
  }
}

// The one pass over the log's bytes gives what decoding, escaping and
// folding one after another give: for every character of code page 932, a
// lead byte with any second byte, and texts of them in any order (voiced
// marks after kana and after other characters, bytes that are none).
TEST(HtmlText, OnePassOverTheLogsBytesIsDecodingEscapingAndFolding) {
  const auto expect = [](const std::string& cp932, const std::string& what) {
    std::string utf8, html, folded, oneHtml, oneFolded;
    AppendCp932AsUtf8(utf8, cp932);
    AppendEscapedHtml(html, utf8);
    AppendSearchFoldedJs(folded, utf8);
    AppendCp932AsHtmlAndFolded(oneHtml, oneFolded, cp932);
    EXPECT_EQ(oneHtml, html) << what;
    EXPECT_EQ(oneFolded, folded) << what;
    return oneHtml == html && oneFolded == folded;
  };
  std::string all;
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const std::string pair{static_cast<char>(first), static_cast<char>(second)};
      if (!expect(pair, "bytes " + std::to_string(first) + " " + std::to_string(second))) return;
    }
    all += static_cast<char>(first);
  }
  // Kana and marks of both widths, ASCII to escape, a lone lead byte.
  const std::string pieces[] = {"\xb6",     "\xde",     "\xdf",     "\x83\x4a", "\x81\x4a",
                                "\x81\x4b", "\x82\xa9", "\x8a\xbf", "<",        "&",
                                "A",        "\x01",     "\n",       "\x81",     "\x81\x60",
                                "\xca",     "\x83\x6e", "\x82\xa4", "\x83\x45"};
  std::uint32_t seed = 12345;
  for (int text = 0; text < 2000; ++text) {
    std::string cp932;
    const int length = text % 40;
    for (int i = 0; i < length; ++i) {
      seed = seed * 1103515245 + 12345;
      cp932 += pieces[(seed >> 16) % std::size(pieces)];
    }
    if (!expect(cp932, "text " + std::to_string(text))) return;
  }
  // Longer than the pieces it is put together in.
  std::string longText;
  while (longText.size() < 100000) longText += all + "\xb6\xde\x82\xa9\x81\x4a";
  expect(longText, "a long text");
}

TEST(Threads, EarlierMessagesFindOnlyTheNameTheyWereGiven) {
  EarlierMessages earlier;
  earlier.Add("01234", 0);
  earlier.Add("01234-2", 3);
  earlier.Add("00007", 4);
  EXPECT_EQ(earlier.Find("01234-2"), 3u);
  EXPECT_EQ(earlier.Find("00007"), 4u);
  // Only the latest of a number is ever named as answered.
  EXPECT_EQ(earlier.Find("01234"), kNoMessage);
  EXPECT_EQ(earlier.Find("01235"), kNoMessage);
  EXPECT_EQ(earlier.Find(""), kNoMessage);
  // Whether the log holds the number at all, under any name.
  EXPECT_TRUE(earlier.HasNumber("01234"));
  EXPECT_TRUE(earlier.HasNumber("01234-9"));
  EXPECT_TRUE(earlier.HasNumber("00007"));
  EXPECT_FALSE(earlier.HasNumber("01235"));
  EXPECT_FALSE(earlier.HasNumber("00000"));
  EXPECT_FALSE(earlier.HasNumber(""));
  EXPECT_EQ(earlier.Find("0123x"), kNoMessage);
  EXPECT_EQ(earlier.Find("99999"), kNoMessage);
}

TEST(Threads, RepliesFollowTheMessageTheyAnswerInLogOrder) {
  const struct {
    const char* description;
    std::vector<std::uint32_t> answers;
    std::vector<std::vector<std::uint32_t>> threads;
    std::vector<std::uint32_t> depth;
  } cases[] = {
      {"no replies", {kNoMessage, kNoMessage}, {{0}, {1}}, {0, 0}},
      {"a tree", {kNoMessage, 0, 1, 0, kNoMessage, 3}, {{0, 1, 2, 3, 5}, {4}}, {0, 1, 2, 1, 0, 2}},
      {"a reply before a later thread's",
       {kNoMessage, kNoMessage, 0, 1},
       {{0, 2}, {1, 3}},
       {0, 0, 1, 1}},
      {"an answer not earlier is no answer", {1, kNoMessage}, {{0}, {1}}, {0, 0}},
      {"nothing", {}, {}, {}},
  };
  for (const auto& c : cases) {
    const ThreadOrder order = OrderThreads(c.answers);
    std::vector<std::vector<std::uint32_t>> threads;
    for (std::size_t t = 0; t + 1 < order.start.size(); ++t) {
      threads.emplace_back(order.order.begin() + order.start[t],
                           order.order.begin() + order.start[t + 1]);
    }
    EXPECT_EQ(threads, c.threads) << c.description;
    EXPECT_EQ(order.depth, c.depth) << c.description;
  }
}

TEST(Threads, AChainAsLongAsTheLogNeedsNoRecursion) {
  std::vector<std::uint32_t> answers(200000);
  answers[0] = kNoMessage;
  for (std::uint32_t i = 1; i < answers.size(); ++i) answers[i] = i - 1;
  const ThreadOrder order = OrderThreads(answers);
  ASSERT_EQ(order.roots.size(), 1u);
  EXPECT_EQ(order.order.back(), answers.size() - 1);
  EXPECT_EQ(order.depth.back(), answers.size() - 1);
}

TEST(Site, LinksAndNamesOfThePieces) {
  std::string path;
  AppendLinkPath(path, "ログ a&b#1/");
  EXPECT_EQ(path, "%E3%83%AD%E3%82%B0%20a%26b%231/");
  EXPECT_EQ(SearchPieceName(1), "search-0001.js");
  EXPECT_EQ(SearchPieceName(12345), "search-12345.js");
  EXPECT_EQ(ShownDate({1997, 3, 4, 5, 6}), "1997/03/04 05:06");
  EXPECT_EQ(MachineDate({1997, 3, 4, 5, 6}), "1997-03-04T05:06+09:00");
  // A member's page: an ID of capitals and digits as it is, any other by its
  // bytes, so that no two IDs share a page, whatever the case of names.
  EXPECT_EQ(MemberPageName("ABC01234"), "member-ABC01234.html");
  EXPECT_EQ(MemberPageName("abc"), "member-_616263.html");
  EXPECT_EQ(MemberPageName("../\x82\xa0"), "member-_2e2e2f82a0.html");
  EXPECT_EQ(DatesPageName("1997-03"), "dates-1997-03.html");
  EXPECT_EQ(ThreadPartStem("01234-2", 0), "01234-2");
  EXPECT_EQ(ThreadPartStem("01234-2", 2), "01234-2_3");
  for (const auto& [name, ours] :
       std::initializer_list<std::pair<const char*, bool>>{{"members.html", true},
                                                           {"member-ABC01234.html", true},
                                                           {"member-_616263.html", true},
                                                           {"member-_61626.html", false},
                                                           {"member-abc.html", false},
                                                           {"member-.html", false},
                                                           {"dates-1997-03.html", true},
                                                           {"dates-1997-13.html", false},
                                                           {"dates-01234.html", false},
                                                           {"01234_2.html", true},
                                                           {"01234-2_3.html", true},
                                                           {"01234_1.html", false},
                                                           {"01234_02.html", false},
                                                           {"1997-03_2.html", false}}) {
    EXPECT_EQ(IsSiteFileName(name), ours) << name;
  }
}

// A log of `count` messages, each answering the one before it in threads
// of three; about 120 bytes a message.
std::string LogOf(int count, const std::string& subject = "subject") {
  std::string log;
  for (int i = 1; i <= count; ++i) {
    char head[128];
    std::snprintf(head, sizeof head, "%05d/00001 MEMBER%04d Name             %s %d\r\n", i,
                  i % 10000, subject.c_str(), i);
    log += head;
    char date[64];
    if (i % 3 == 1) {
      std::snprintf(date, sizeof date, "(  5)  97/03/14 18:05\r\n");
    } else {
      std::snprintf(date, sizeof date, "(  5)  97/03/14 18:05  %05d\r\n", i - 1);
    }
    log += date;
    log += "\r\nThe text of a message, long enough to count for something.\r\n";
  }
  return log;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> HiddenFiles(const std::filesystem::path& folder) {
  std::vector<std::string> hidden;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) hidden.push_back(name);
  }
  return hidden;
}

ConversionRequest HtmlRun(const TempDir& dir) {
  ConversionRequest request;
  request.logPath = dir / "forum.log";
  request.output.folder = dir / "site";
  request.output.format = MailFormat::Html;
  return request;
}

TEST(HtmlRun, AStopKeepsWholePagesOfTheWholeMessagesAndNoTemporaryFile) {
  const TempDir dir;
  WriteFile(dir / "forum.log", LogOf(6000));  // more than one read of the log
  ConversionRequest request = HtmlRun(dir);
  request.progress = [](std::uint64_t read, std::uint64_t) { return read < 300 * 1024; };
  const ConversionResult result = ConvertLogFile(request);
  const auto* cancelled = std::get_if<Cancelled>(&result);
  ASSERT_NE(cancelled, nullptr);
  ASSERT_GT(cancelled->count, 0u);
  ASSERT_LT(cancelled->count, 6000u);
  std::size_t articles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "site")) {
    const std::string page = ReadBytes(entry.path());
    if (entry.path().extension() == ".html") {
      EXPECT_TRUE(page.ends_with("</html>\n")) << entry.path();
    }
    for (std::size_t at = 0; (at = page.find("<article id=\"m", at)) != std::string::npos; ++at) {
      ++articles;
    }
  }
  EXPECT_EQ(articles, cancelled->count);
  // The index sums up the pages written.
  EXPECT_NE(
      ReadBytes(dir / "site" / "index.html")
          .find("<p class=\"summary\">" + std::to_string(cancelled->count) + " 件のメッセージ"),
      std::string::npos);
  EXPECT_EQ(HiddenFiles(dir / "site"), std::vector<std::string>{});
}

// Over many logs, a log stopped part way is in the site with the pages of
// its whole messages, beside the logs done before it.
TEST(HtmlRun, AStoppedRunOverManyLogsLinksEveryLogWithPages) {
  const TempDir dir;
  std::filesystem::create_directories(dir / "logs");
  WriteFile(dir / "logs" / "a.log", LogOf(4));
  WriteFile(dir / "logs" / "b.log", LogOf(6000));  // more than one read of the log
  ArchiveRequest request{.inputs = {dir / "logs"}};
  request.output.folder = dir / "site";
  request.output.format = MailFormat::Html;
  request.workers = 1;
  request.progress = [](const ArchiveProgress& progress) {
    return progress.bytesRead < 400 * 1024;
  };
  const ArchiveSummary summary = ConvertArchive(request);
  ASSERT_TRUE(summary.cancelled);
  ASSERT_GT(summary.messages, 4u);
  const std::string index = ReadBytes(dir / "site" / "index.html");
  EXPECT_NE(index.find("href=\"a/index.html\""), std::string::npos);
  EXPECT_NE(index.find("href=\"b/index.html\""), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "site" / "b" / "index.html"));
  EXPECT_NE(ReadBytes(dir / "site" / "search-0001.js").find("[\"b/"), std::string::npos);
}

// Every link of every page in `site`, and every search entry's page, to a
// page that is there; the number of messages the pages and the search hold.
void ExpectOnlyPagesThatExist(const std::filesystem::path& site, std::size_t& articles,
                              std::size_t& entries) {
  articles = entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(site)) {
    const std::string bytes = ReadBytes(entry.path());
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".html")) {
      EXPECT_TRUE(bytes.ends_with("</html>\n")) << name;
      for (std::size_t at = 0; (at = bytes.find("<article id=\"m", at)) != std::string::npos;
           ++at) {
        ++articles;
      }
      for (std::size_t at = 0; (at = bytes.find(" href=\"", at)) != std::string::npos;) {
        at += 7;
        const std::string link = bytes.substr(at, bytes.find_first_of("\"#", at) - at);
        if (!link.empty()) {
          EXPECT_TRUE(std::filesystem::exists(site / link)) << name << " " << link;
        }
      }
    } else if (name.starts_with("search-")) {
      // Each entry: ["01234.html#m01235",...
      for (std::size_t at = 0; (at = bytes.find("\n[\"", at)) != std::string::npos; ++entries) {
        at += 3;
        const std::string page = bytes.substr(at, bytes.find('#', at) - at);
        EXPECT_TRUE(std::filesystem::exists(site / page)) << name << " " << page;
      }
    }
  }
}

TEST(HtmlRun, AStopWhileThePagesArePutTogetherEndsSoonWithASiteOfThePagesWritten) {
  const TempDir dir;
  WriteFile(dir / "forum.log", LogOf(6000));  // threads of three, on month pages
  ConversionRequest request = HtmlRun(dir);
  // Read to the end, then a stop asked a few pages later.
  std::size_t askedAtTheEnd = 0;
  request.progress = [&](std::uint64_t read, std::uint64_t size) {
    return read < size || ++askedAtTheEnd < 10;
  };
  const ConversionResult result = ConvertLogFile(request);
  const auto* cancelled = std::get_if<Cancelled>(&result);
  ASSERT_NE(cancelled, nullptr);
  EXPECT_GT(cancelled->count, 0u);
  EXPECT_LT(cancelled->count, 100u);  // soon: not the 2,000 pages
  std::size_t articles = 0, entries = 0;
  ExpectOnlyPagesThatExist(dir / "site", articles, entries);
  EXPECT_EQ(articles, cancelled->count);
  EXPECT_EQ(entries, cancelled->count);
  const std::string index = ReadBytes(dir / "site" / "index.html");
  EXPECT_NE(index.find(std::to_string(cancelled->count) + " 件のメッセージ"), std::string::npos);
  EXPECT_EQ(HiddenFiles(dir / "site"), std::vector<std::string>{});

  // Not stopped: every message, in the pages and in the search.
  request.progress = {};
  const ConversionResult whole = ConvertLogFile(request);
  ASSERT_TRUE(std::holds_alternative<MessagesWritten>(whole));
  ExpectOnlyPagesThatExist(dir / "site", articles, entries);
  EXPECT_EQ(articles, 6000u);
  EXPECT_EQ(entries, 6000u);
}

// One message of a log: its number, the one it answers (0: none), its text.
std::string MessageOf(int number, int answers, const std::string& text) {
  char head[160];
  std::snprintf(head, sizeof head, "%05d/00001 MEMBER%04d Name             subject %d\r\n", number,
                number, number);
  char date[64];
  if (answers == 0) {
    std::snprintf(date, sizeof date, "(  5)  97/03/%02d 18:05\r\n", number);
  } else {
    std::snprintf(date, sizeof date, "(  5)  97/03/%02d 18:05  %05d\r\n", number, answers);
  }
  return std::string(head) + date + "\r\n" + text + "\r\n";
}

// A text of any size goes whole into its page, and into the search up to
// the search's limit: a line longer than any
// part a text is read or written in (a voiced mark after its kana wherever
// it is cut), and a text of many lines, in a thread too large to be held.
TEST(HtmlRun, TextsOfAnySizeGoWholeIntoTheirPagesAndTheSearch) {
  const TempDir dir;
  // ｶﾞ, カ゛ and 漢 in code page 932, no ASCII: a line cut only between them.
  const std::string units[] = {"\xb6\xde", "\x83\x4a\x81\x4a", "\x8a\xbf"};
  std::string longLine;
  for (std::size_t i = 0; longLine.size() < 300001; i = (i * 7 + 3) % 11) {
    longLine += units[i % 3];
  }
  std::vector<std::string> lines;
  std::string manyLines;
  for (int i = 0; i < 3000; ++i) {
    std::string line = std::to_string(i) + " <&>";
    while (line.size() < 1500) line += units[(line.size() + i) % 3];
    lines.push_back(i % 10 == 5 ? "" : line);
    manyLines += (i > 0 ? "\r\n" : "") + lines.back();
  }
  WriteFile(dir / "forum.log", MessageOf(1, 0, longLine) + MessageOf(2, 1, manyLines));
  ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(HtmlRun(dir))));

  // The second, of megabytes, is on a page of the thread's own.
  const std::string page =
      ReadBytes(dir / "site" / "00001.html") + ReadBytes(dir / "site" / "00001_2.html");
  std::string html, scratch;
  AppendCp932AsHtml(html, longLine, scratch);
  EXPECT_NE(page.find("<div class=\"text\">" + html + "</div>"), std::string::npos);
  html.clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    AppendCp932AsHtml(html, lines[i], scratch);
    if (i + 1 < lines.size()) html += "\n";
  }
  EXPECT_NE(page.find("<div class=\"text\">" + html + "</div>"), std::string::npos);

  std::string search;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "site")) {
    if (entry.path().filename().string().starts_with("search-")) search += ReadBytes(entry.path());
  }
  // The search takes each text as it is, up to its first 1 MB (UTF-8), cut
  // between two characters.
  const auto searched = [&](const std::string& member, const std::string& cp932) {
    std::string utf8, js;
    AppendCp932AsUtf8(utf8, cp932);
    std::size_t end = std::min<std::size_t>(utf8.size(), 1024 * 1024);
    while ((static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    AppendJsString(js, utf8.substr(0, end));
    return "\"" + member + "\",\"" + js + "\"]";
  };
  EXPECT_NE(search.find(searched("MEMBER0001", longLine)), std::string::npos);
  std::string joined;
  for (const std::string& line : lines) joined += (&line != &lines.front() ? "\n" : "") + line;
  const std::string second = searched("MEMBER0002", joined);
  EXPECT_GT(second.size(), 1024 * 1024u);
  EXPECT_NE(search.find(second), std::string::npos);
}

TEST(HtmlRun, LogsOfOneLogIdThreadAcrossTheirFilesAndAnOverlapStandsOnce) {
  const TempDir dir;
  // One forum saved twice, overlapping in 00002.
  std::filesystem::create_directories(dir / "logs" / "1997");
  std::filesystem::create_directories(dir / "logs" / "1998");
  WriteFile(dir / "logs" / "1997" / "forum3.log",
            MessageOf(1, 0, "first") + MessageOf(2, 1, "overlap"));
  WriteFile(dir / "logs" / "1998" / "forum3.log",
            MessageOf(2, 1, "overlap") + MessageOf(3, 2, "later"));
  ArchiveRequest request{.inputs = {dir / "logs"}};
  request.output.folder = dir / "site";
  request.output.format = MailFormat::Html;
  const ArchiveSummary summary = ConvertArchive(request);
  ASSERT_EQ(summary.converted, 2u);
  std::string pages;
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "site")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".html") && name != "index.html" && name != "search.html") {
      pages += ReadBytes(entry.path());
    }
    if (name.starts_with("search-")) {
      const std::string piece = ReadBytes(entry.path());
      for (std::size_t at = 0; (at = piece.find("\n[\"", at)) != std::string::npos; ++at) {
        ++entries;
      }
    }
  }
  for (const char* stem : {"m00001", "m00002", "m00003"}) {
    const std::string article = std::string("<article id=\"") + stem + "\"";
    const std::size_t at = pages.find(article);
    EXPECT_NE(at, std::string::npos) << stem;
    EXPECT_EQ(pages.find(article, at + 1), std::string::npos) << stem;
  }
  EXPECT_EQ(entries, 3u);
  // The reply in the later log links its answer in the earlier log's page.
  const std::string later = ReadBytes(dir / "site" / "forum3-2" / "00003.html");
  EXPECT_NE(later.find("href=\"../forum3/00001.html#m00002\""), std::string::npos) << later;
  EXPECT_EQ(pages.find("このログにはありません"), std::string::npos);
  const std::string said = ArchiveReportOf(summary, Language::English).message;
  EXPECT_NE(said.find("3個のメッセージを "), std::string::npos) << said;
  EXPECT_NE(said.find("1個のメッセージは別のログにもあったため, 1 度だけ書き出しました."),
            std::string::npos)
      << said;
}

TEST(HtmlRun, ALogIsCalledByTheForumItsFirstLineNamesWithItsFileBeside) {
  const struct {
    const char* description;
    std::string before;  // the log's lines before its first message
    std::string title;
  } cases[] = {
      {"the forum's line after blank ones",
       "\r\n \r\n\x81\x40\x82\x65\x82\x6e\x82\x71\x82\x74\x82\x6c\x81\x40#3 <b>\x81\x40\r\n"
       "second line\r\n",
       "ＦＯＲＵＭ　#3 &lt;b&gt;"},
      {"nothing before the first message", "", "forum"},
      {"a line too long to be a name", std::string(121, 'x') + "\r\nshort\r\n", "forum"},
      {"a line with a control character", "a\x1b[2Jb\r\n", "forum"},
      {"only blanks", "  \t\r\n\x81\x40\r\n", "forum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    const TempDir dir;
    WriteFile(dir / "forum.log", c.before + MessageOf(1, 0, "text") + MessageOf(2, 1, "reply"));
    ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(HtmlRun(dir))));
    const std::string index = ReadBytes(dir / "site" / "index.html");
    EXPECT_NE(index.find("<title>" + c.title + "</title>"), std::string::npos) << index;
    const std::string beside = c.title == "forum" ? "" : " <span class=\"file\">forum</span>";
    EXPECT_NE(index.find("<h1>" + c.title + beside + "</h1>"), std::string::npos) << index;
    EXPECT_NE(ReadBytes(dir / "site" / "00001.html").find("subject 1 - " + c.title + "</title>"),
              std::string::npos);
    // The mail forms write what they always wrote: the line is no message's.
    ConversionRequest mail;
    mail.logPath = dir / "forum.log";
    mail.output.folder = dir / "mail";
    ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(mail)));
    EXPECT_EQ(ReadBytes(dir / "mail" / "00001.eml").find("FORUM"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir / "mail" / "00001.eml").find("\x82\x65\x82\x6e"), std::string::npos);
  }
}

#ifndef _WIN32
// Whether every byte of `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

TEST(HtmlRun, AShiftJisFileNameIsShownDecodedAndLinkedAsItIs) {
  const TempDir dir;
  std::filesystem::create_directories(dir / "logs");
  // "ログ1.log" and "ログ2.log" as an old disk or zip has them, in Shift_JIS.
  WriteFile(dir / "logs" / "\x83\x8d\x83\x4f\x31.log", MessageOf(1, 0, "one"));
  WriteFile(dir / "logs" / "\x83\x8d\x83\x4f\x32.log",
            "\x83\x74\x83\x48\x81\x5b\x83\x89\x83\x80\r\n" + MessageOf(1, 0, "two"));
  ArchiveRequest request{.inputs = {dir / "logs"}};
  request.output.folder = dir / "\x83\x54\x83\x43\x83\x67";  // "サイト"
  request.output.format = MailFormat::Html;
  ASSERT_EQ(ConvertArchive(request).converted, 2u);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(request.output.folder)) {
    if (entry.is_regular_file() && entry.path().filename() != kMonoFace) {
      EXPECT_TRUE(IsUtf8(ReadBytes(entry.path()))) << entry.path();
    }
  }
  const std::string index = ReadBytes(request.output.folder / "index.html");
  EXPECT_NE(index.find("<title>ログ一覧 - サイト</title>"), std::string::npos) << index;
  EXPECT_NE(index.find("<a href=\"%83%8D%83O1/index.html\">ログ1</a>"), std::string::npos) << index;
  EXPECT_NE(index.find("<a href=\"%83%8D%83O2/index.html\">フォーラム</a> "
                       "<span class=\"file\">ログ2</span>"),
            std::string::npos)
      << index;
  const std::string log = ReadBytes(request.output.folder / "\x83\x8d\x83\x4f\x31" / "index.html");
  EXPECT_NE(log.find("<title>ログ1</title>"), std::string::npos) << log;
  EXPECT_NE(log.find("<h1>ログ1</h1>"), std::string::npos) << log;
  const std::string search = ReadBytes(request.output.folder / "search.html");
  EXPECT_NE(search.find("\"logs\":[\"ログ1\",\"フォーラム（ログ2）\"]"), std::string::npos)
      << search;
  const std::string piece = ReadBytes(request.output.folder / "search-0001.js");
  EXPECT_NE(piece.find("[\"%83%8D%83O1/00001.html#m00001\""), std::string::npos) << piece;
  EXPECT_NE(piece.find("[\"%83%8D%83O2/00001.html#m00001\""), std::string::npos) << piece;
}
#endif

TEST(HtmlRun, ARerunReplacesThePages) {
  const TempDir dir;
  WriteFile(dir / "forum.log", LogOf(4, "first"));
  ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(HtmlRun(dir))));
  WriteFile(dir / "forum.log", LogOf(4, "second"));
  const ConversionResult result = ConvertLogFile(HtmlRun(dir));
  ASSERT_TRUE(std::holds_alternative<MessagesWritten>(result));
  EXPECT_EQ(std::get<MessagesWritten>(result).count, 4u);
  EXPECT_NE(ReadBytes(dir / "site" / "index.html").find("4 件のメッセージ"), std::string::npos);
  const std::string page = ReadBytes(dir / "site" / "00001.html");
  EXPECT_NE(page.find("second 1"), std::string::npos);
  EXPECT_EQ(page.find("first"), std::string::npos);
  EXPECT_EQ(HiddenFiles(dir / "site"), std::vector<std::string>{});
}

TEST(HtmlRun, AFolderAnotherRunWritesIntoIsLeftAlone) {
  const TempDir dir;
  WriteFile(dir / "forum.log", LogOf(4));
  std::filesystem::create_directory(dir / "site");
  const OutputFolder folder(dir / "site");
  const FolderLock held(folder);
  const ConversionResult result = ConvertLogFile(HtmlRun(dir));
  ASSERT_TRUE(std::holds_alternative<IoFailure>(result));
  EXPECT_EQ(std::get<IoFailure>(result).action, FileAction::FolderInUse);
  EXPECT_FALSE(std::filesystem::exists(dir / "site" / "index.html"));
}

TEST(HtmlRun, ALogNamedAsAPageIsNeverWrittenOver) {
  const TempDir dir;
  std::filesystem::create_directory(dir / "site");
  const std::string log = LogOf(4);
  WriteFile(dir / "site" / "index.html", log);
  ConversionRequest request = HtmlRun(dir);
  request.logPath = dir / "site" / "index.html";
  const ConversionResult result = ConvertLogFile(request);
  ASSERT_TRUE(std::holds_alternative<IoFailure>(result));
  // Not begun as a page of a site: the user's, whichever reason says so.
  const FileAction action = std::get<IoFailure>(result).action;
  EXPECT_TRUE(action == FileAction::NotOurFile || action == FileAction::LogHasTheName);
  EXPECT_EQ(ReadBytes(dir / "site" / "index.html"), log);
  EXPECT_EQ(HiddenFiles(dir / "site"), std::vector<std::string>{});
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    names.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HtmlRun, AFileOfTheUsersWithAPagesNameRefusesTheRunBeforeAnythingIsWritten) {
  // A page, style sheet or script of the user's, and names no file of a
  // site begins so: an html page that merely looks like one. (One that holds
  // no more than a site file's first bytes, empty too, is what a run killed
  // as it made the file leaves, and is taken back.)
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"index.html", "<p>私のホームページ</p>\n"},
      {"style.css", "my css"},
      {"search.html", "notes"},
      {"search.js", "/* generator: Pelavoro! */"},
      {"01234.html", "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<p>"},
      {"1997-03.html", "mine"},
      {"search-0001.js", "mine"},
      // The face and its licence are known by all their bytes: another face
      // that differs from it in one byte, or another licence, is the user's.
      {"pelavoro-mono.woff",
       [] {
         std::string other(MonoFaceBytes());
         other[other.size() / 2] ^= 1;
         return other;
       }()},
      {"pelavoro-mono-license.txt", "my licence\n"},
  };
  for (const auto& [name, bytes] : cases) {
    const TempDir dir;
    WriteFile(dir / "forum.log", LogOf(4));
    std::filesystem::create_directory(dir / "site");
    WriteFile(dir / "site" / name, bytes);
    const ConversionResult result = ConvertLogFile(HtmlRun(dir));
    const auto* failure = std::get_if<IoFailure>(&result);
    ASSERT_NE(failure, nullptr) << name;
    EXPECT_EQ(failure->action, FileAction::NotOurFile) << name;
    EXPECT_EQ(failure->path, dir / "site" / name);
    EXPECT_EQ(ReadBytes(dir / "site" / name), bytes) << name;
    EXPECT_EQ(NamesIn(dir / "site"), std::vector<std::string>{name}) << name;

    // The same in a run over many logs, the file at the top or in a place.
    std::filesystem::create_directories(dir / "logs" / "a");
    WriteFile(dir / "logs" / "a" / "forum.log", LogOf(4));
    WriteFile(dir / "logs" / "forum2.log", LogOf(4));
    std::filesystem::create_directories(dir / "many" / "forum2");
    const std::string where = name.starts_with("index") ? name : "forum2/" + name;
    WriteFile(dir / "many" / where, bytes);
    ArchiveRequest many{.inputs = {dir / "logs"}};
    many.output.folder = dir / "many";
    many.output.format = MailFormat::Html;
    const ArchiveSummary summary = ConvertArchive(many);
    EXPECT_EQ(summary.messages, 0u) << where;
    ASSERT_FALSE(summary.failed.empty()) << where;
    const auto* refused = std::get_if<IoFailure>(&summary.failed.back().result);
    ASSERT_NE(refused, nullptr) << where;
    EXPECT_EQ(refused->action, FileAction::NotOurFile) << where;
    EXPECT_EQ(ReadBytes(dir / "many" / where), bytes) << where;
    EXPECT_EQ(NamesIn(dir / "many"), (std::vector<std::string>{"forum2", where})) << where;
  }
}

// Over a folder of logs and files that are none, the refusal says that no
// log was converted because of that file, and names what is no log.
TEST(HtmlRun, ARunRefusedForAFileOfTheUsersSaysWhyAndNamesTheFilesSkipped) {
  const TempDir dir;
  std::filesystem::create_directories(dir / "L2");
  WriteFile(dir / "L2" / "ok.log", LogOf(4));
  WriteFile(dir / "L2" / "notalog.txt", "not a log\n");
  WriteFile(dir / "L2" / "empty.log", "");
  WriteFile(dir / "L2" / "clash.log", LogOf(4));
  std::filesystem::create_directories(dir / "M2" / "clash");
  WriteFile(dir / "M2" / "clash" / "index.html", "mine\n");
  // A file named on its own is a log to try, as in any run.
  WriteFile(dir / "named.txt", "not a log either\n");
  const auto run = RunConverter(dir, {"--format", "html", (dir / "L2").string(),
                                      (dir / "named.txt").string(), (dir / "M2").string()});
  EXPECT_EQ(run.status, 3);
  const std::string clash = (dir / "M2" / "clash" / "index.html").string();
  EXPECT_EQ(run.err,
            "pelavoro-convert: a file of the user's has the name of a page of the "
            "site, left as it is: " +
                clash +
                "\n"
                "サイトのファイルの名前を持つファイルがあるため, 3個のログのどれも変換せず, " +
                (dir / "M2").string() +
                " には何も書き出しませんでした.\n"
                "ログではない 2個のファイルは飛ばしました.\n"
                "skipped, not a log: " +
                (dir / "L2" / "empty.log").string() +
                "\n"
                "skipped, not a log: " +
                (dir / "L2" / "notalog.txt").string() + "\n");
  EXPECT_EQ(ReadBytes(dir / "M2" / "clash" / "index.html"), "mine\n");
  EXPECT_EQ(NamesIn(dir / "M2"), (std::vector<std::string>{"clash", "clash/index.html"}));
}

TEST(HtmlRun, FilesOfOtherNamesAreLeftAloneAndAnEarlierRunsAreReplaced) {
  const TempDir dir;
  WriteFile(dir / "forum.log", LogOf(4, "first"));
  std::filesystem::create_directory(dir / "site");
  // Names no run gives, however like its pages they look.
  const char* const others[] = {"about.html",    "notes.txt",     "index.htm",       "a1234.html",
                                "search-x.js",   "search-001.js", "search-01234.js", "0001.html",
                                "123456.html",   "1997-3.html",   "1997-13.html",    "1997-00.html",
                                "00001-02.html", "00001-1.html",  "00001-.html",     "97-03.html"};
  for (const char* name : others) WriteFile(dir / "site" / name, "mine");
  ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(HtmlRun(dir))));
  WriteFile(dir / "forum.log", LogOf(4, "second"));
  ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(HtmlRun(dir))));
  EXPECT_NE(ReadBytes(dir / "site" / "00001.html").find("second 1"), std::string::npos);
  for (const char* name : others) EXPECT_EQ(ReadBytes(dir / "site" / name), "mine") << name;
  // Every file of the site begins with its mark; the face and its licence
  // are the bytes every run writes.
  for (const auto& entry : std::filesystem::directory_iterator(dir / "site")) {
    const std::string bytes = ReadBytes(entry.path());
    if (bytes == "mine") continue;
    if (entry.path().filename() == kMonoFace) {
      EXPECT_EQ(bytes, MonoFaceBytes());
      continue;
    }
    if (entry.path().filename() == kMonoFaceLicence) {
      EXPECT_EQ(bytes, MonoFaceLicenceText());
      continue;
    }
    EXPECT_TRUE(bytes.starts_with(entry.path().extension() == ".html"
                                      ? "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta "
                                        "charset=\"utf-8\">\n<meta name=\"generator\" "
                                        "content=\"Pelavoro\">\n"
                                      : "/* generator: Pelavoro */\n"))
        << entry.path();
  }
}

// Every file under `folder` (hidden ones too) with its bytes; folders as "/".
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = std::filesystem::relative(entry.path(), folder).generic_string();
    files[name] = entry.is_directory() ? "/" : ReadBytes(entry.path());
  }
  return files;
}

// A stopped re-run, with the same log or another, while the log is read or
// while the pages are put together: the earlier site stays byte for byte,
// and the report says so.
TEST(HtmlRun, AStoppedRerunLeavesTheEarlierSiteAsItWas) {
  for (const bool sameLog : {true, false}) {
    for (const bool inPages : {false, true}) {
      SCOPED_TRACE(std::string(sameLog ? "same log" : "another log") +
                   (inPages ? ", stopped in the pages" : ", stopped reading"));
      const TempDir dir;
      WriteFile(dir / "forum.log", LogOf(6000, "first"));
      ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(HtmlRun(dir))));
      WriteFile(dir / "site" / "notes.txt", "mine");
      const auto before = Snapshot(dir / "site");
      if (!sameLog) WriteFile(dir / "forum.log", LogOf(7000, "second"));
      ConversionRequest request = HtmlRun(dir);
      std::size_t askedAtTheEnd = 0;
      request.progress = [&](std::uint64_t read, std::uint64_t size) {
        return inPages ? read < size || ++askedAtTheEnd < 10 : read < 300 * 1024;
      };
      const ConversionResult result = ConvertLogFile(request);
      const auto* cancelled = std::get_if<Cancelled>(&result);
      ASSERT_NE(cancelled, nullptr);
      EXPECT_TRUE(cancelled->earlierKept);
      EXPECT_EQ(Snapshot(dir / "site"), before);
      EXPECT_EQ(ReportOf(result).message, "変換を中止しました.\r\n以前のページはそのままです.");
    }
  }
  // A log cut short by a date that is no date fails as well: the earlier
  // site stays, where a first run keeps the pages before it.
  for (const bool rerun : {true, false}) {
    SCOPED_TRACE(rerun ? "re-run, bad date" : "first run, bad date");
    const TempDir dir;
    WriteFile(dir / "forum.log", LogOf(30, "first"));
    if (rerun) {
      ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(HtmlRun(dir))));
    }
    const auto before = rerun ? Snapshot(dir / "site") : std::map<std::string, std::string>{};
    WriteFile(dir / "forum.log", LogOf(4, "second") +
                                     "00005/00001 MEMBER0005 Name             bad\r\n" +
                                     "(  5)  97/04/31 18:05\r\n\r\ntext\r\n");
    const ConversionResult result = ConvertLogFile(HtmlRun(dir));
    ASSERT_TRUE(std::holds_alternative<BadDate>(result));
    if (rerun) {
      EXPECT_EQ(Snapshot(dir / "site"), before);
      EXPECT_TRUE(ReportOf(result).reason.ends_with(" (the earlier pages are left as they were)"))
          << ReportOf(result).reason;
    } else {
      EXPECT_NE(ReadBytes(dir / "site" / "00004.html").find("second 4"), std::string::npos);
      EXPECT_TRUE(ReportOf(result).reason.ends_with("has no real date"));
    }
  }
}

// Over many logs the same: neither a place nor the top changes.
TEST(HtmlRun, AStoppedRerunOverManyLogsLeavesTheEarlierSiteAsItWas) {
  const TempDir dir;
  std::filesystem::create_directories(dir / "logs");
  WriteFile(dir / "logs" / "a.log", LogOf(4));
  WriteFile(dir / "logs" / "b.log", LogOf(6000));
  ArchiveRequest request{.inputs = {dir / "logs"}};
  request.output.folder = dir / "site";
  request.output.format = MailFormat::Html;
  request.workers = 1;
  ASSERT_EQ(ConvertArchive(request).converted, 2u);
  const auto before = Snapshot(dir / "site");
  // A log more, whose place is made and written before the stop in b.
  WriteFile(dir / "logs" / "a.log", LogOf(5, "again"));
  WriteFile(dir / "logs" / "a2.log", LogOf(4));
  request.progress = [](const ArchiveProgress& progress) {
    return progress.bytesRead < 400 * 1024;
  };
  const ArchiveSummary summary = ConvertArchive(request);
  ASSERT_TRUE(summary.cancelled);
  EXPECT_TRUE(summary.earlierKept);
  EXPECT_EQ(Snapshot(dir / "site"), before);
  const RunReport report = ArchiveReportOf(summary, Language::English);
  EXPECT_EQ(report.message, "変換を中止しました.\r\n以前のページはそのままです.");

  // An earlier site in a place only (the desktop's one log in ~EML/LOGSTEM/)
  // makes a run over many logs wait too.
  std::filesystem::remove_all(dir / "site");
  ConversionRequest one = HtmlRun(dir);
  one.logPath = dir / "logs" / "a.log";
  one.output.folder = dir / "site" / "a";
  std::filesystem::create_directories(dir / "site");
  ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(one)));
  const auto placeOnly = Snapshot(dir / "site");
  EXPECT_TRUE(ConvertArchive(request).earlierKept);
  EXPECT_EQ(Snapshot(dir / "site"), placeOnly);
  EXPECT_EQ(report.exitStatus, kExitInterrupted);
  EXPECT_TRUE(report.openPage.empty());
  // Each log stopped, as told when it ends, says the same of its place.
  const LogOutcome stopped{dir / "logs" / "b.log", Cancelled{.count = 9, .earlierKept = true}};
  EXPECT_EQ(LogFailureLine(stopped, Language::English),
            PathText(dir / "logs" / "b.log") + ": stopped, the earlier pages left as they were");
}

// The names of a site's own files beside `pages`, in order: the pages of
// the members of LogOf(members) too, and one search piece and one piece of
// its index.
std::vector<std::string> SiteNames(std::vector<std::string> pages, int members = 4) {
  for (const char* name :
       {"index.html", "search.html", "search.js", "style.css", "members.html", "search-0001.js",
        "terms-0001.js", "pelavoro-mono.woff", "pelavoro-mono-license.txt"}) {
    pages.emplace_back(name);
  }
  for (int i = 1; i <= members; ++i)
    pages.push_back("member-MEMBER000" + std::to_string(i) + ".html");
  std::sort(pages.begin(), pages.end());
  return pages;
}

// A re-run with a shorter log, through the converter: the earlier run's
// pages and search pieces it did not write go; the user's files stay.
// A stop asked once every page is written: until the first rename the
// earlier site stays; once the pages go in place they all go, and the
// success says the stop came too late. One log and many alike.
TEST(HtmlRun, AStopAsTheRerunsPagesGoInPlaceEitherLeavesTheEarlierSiteOrIsSaid) {
  for (const bool many : {false, true}) {
    for (const int late : {0, 1}) {  // asked before the renames, or after them
      SCOPED_TRACE(std::string(many ? "many logs" : "one log") + (late ? ", after" : ", before"));
      const TempDir dir;
      std::filesystem::create_directories(dir / "logs");
      WriteFile(dir / "logs" / "a.log", LogOf(30, "first"));
      ConversionRequest one = HtmlRun(dir);
      one.logPath = dir / "logs" / "a.log";
      ArchiveRequest all{.inputs = {dir / "logs"}};
      all.output = one.output;
      // The moment is told by the site: every new file waits once the
      // index waits (it is written last), and none once it is in place.
      const std::filesystem::path index = dir / "site" / ".index.html.tmp";
      bool stopping = false, waited = false, stopped = false;
      const auto wanted = [&] {
        if (!stopping) return true;
        const bool waiting = std::filesystem::exists(index);
        waited = waited || waiting;
        stopped = stopped || (late ? waited && !waiting : waiting);
        return !stopped;
      };
      one.progress = [&](std::uint64_t, std::uint64_t) { return wanted(); };
      all.progress = [&](const ArchiveProgress&) { return wanted(); };
      const auto run = [&] {
        if (!many) return ReportOf(ConvertLogFile(one));
        return ArchiveReportOf(ConvertArchive(all), Language::English);
      };
      ASSERT_EQ(run().exitStatus, 0);
      WriteFile(dir / "logs" / "a.log", LogOf(30, "second"));
      const RunReport whole = run();  // a re-run, not stopped
      ASSERT_EQ(whole.exitStatus, 0);
      const auto placed = Snapshot(dir / "site");
      WriteFile(dir / "logs" / "a.log", LogOf(30, "third"));
      stopping = true;
      const RunReport report = run();
      if (late) {
        EXPECT_EQ(report.exitStatus, 0);
        EXPECT_EQ(report.message, whole.message +
                                      "\r\n中止の指示は新しいページを置き始めた後に"
                                      "来たので, 最後まで置きました.");
        EXPECT_NE(Snapshot(dir / "site"), placed);
        const std::string page = ReadBytes(dir / "site" / (many ? "a/00028.html" : "00028.html"));
        EXPECT_NE(page.find("third 30"), std::string::npos);
      } else {
        EXPECT_EQ(report.exitStatus, kExitInterrupted);
        EXPECT_EQ(report.message, "変換を中止しました.\r\n以前のページはそのままです.");
        EXPECT_EQ(Snapshot(dir / "site"), placed);
      }
    }
  }
}

// The site's index and search link the logs converted; one cut short by a
// date that is no date failed, and is not linked.
// A log that failed part way keeps its whole messages, in the site's index
// and search too; over an earlier site the new one, of every log's whole
// messages, replaces it, and nothing says the earlier pages stayed.
TEST(HtmlRun, TheSiteLinksTheWholeMessagesOfALogThatFailedPartWay) {
  const TempDir dir;
  std::filesystem::create_directories(dir / "logs");
  WriteFile(dir / "logs" / "a.log", LogOf(4));
  std::string bad = LogOf(3);
  bad +=
      "00004/00001 MEMBER0004 Name             bad date\r\n(  5)  97/13/45 18:05\r\n\r\ntext\r\n";
  WriteFile(dir / "logs" / "b.log", bad);
  ArchiveRequest request{.inputs = {dir / "logs"}};
  request.output.folder = dir / "site";
  request.output.format = MailFormat::Html;
  for (const char* run : {"first", "again"}) {
    SCOPED_TRACE(run);
    const ArchiveSummary summary = ConvertArchive(request);
    EXPECT_EQ(summary.converted, 1u);
    EXPECT_EQ(summary.messages, 7u);
    EXPECT_FALSE(summary.earlierKept);
    ASSERT_EQ(summary.failed.size(), 1u);
    const auto* bad = std::get_if<BadDate>(&summary.failed.front().result);
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->earlierKept);
    const std::string index = ReadBytes(dir / "site" / "index.html");
    EXPECT_NE(index.find("href=\"a/index.html\""), std::string::npos);
    EXPECT_NE(index.find("href=\"b/index.html\""), std::string::npos);
    // Its whole messages are searched too, and only they.
    const std::string search = ReadBytes(dir / "site" / "search-0001.js");
    EXPECT_NE(search.find("[\"b/00001.html#m00003\""), std::string::npos) << search;
    EXPECT_EQ(search.find("#m00004\",\"bad date\""), std::string::npos) << search;
    EXPECT_TRUE(std::filesystem::exists(dir / "site" / "b" / "index.html"));
    // Its members' pages list them too.
    const std::string member = ReadBytes(dir / "site" / "member-MEMBER0001.html");
    EXPECT_NE(member.find("href=\"a/00001.html#m00001\""), std::string::npos);
    EXPECT_NE(member.find("href=\"b/"), std::string::npos);
  }
}

// A re-run over many logs whose new site fails part way into place (a
// waiting page taken by something else) says the earlier site is not kept.
TEST(HtmlRun, AFailureAsTheRerunsPagesGoInPlaceSaysTheEarlierSiteIsNotKept) {
  const TempDir dir;
  std::filesystem::create_directories(dir / "logs");
  WriteFile(dir / "logs" / "a.log", LogOf(4));
  ArchiveRequest request{.inputs = {dir / "logs"}};
  request.output.folder = dir / "site";
  request.output.format = MailFormat::Html;
  ASSERT_EQ(ConvertArchive(request).converted, 1u);
  WriteFile(dir / "logs" / "a.log", LogOf(4, "again"));
  bool taken = false;
  request.progress = [&](const ArchiveProgress& progress) {
    const std::filesystem::path waiting = dir / "site" / ".index.html.tmp";
    if (!taken && progress.logsDone == progress.logs && std::filesystem::exists(waiting)) {
      // The top's index goes in place last, after the log's place.
      // Made while the page is still there, so that it is another file.
      WriteFile(dir / "other", "someone else's");
      std::filesystem::rename(dir / "other", waiting);
      taken = true;
    }
    return true;
  };
  const ArchiveSummary summary = ConvertArchive(request);
  ASSERT_TRUE(taken);
  ASSERT_EQ(summary.failed.size(), 1u);
  const auto* failure = std::get_if<IoFailure>(&summary.failed.front().result);
  ASSERT_NE(failure, nullptr);
  EXPECT_FALSE(failure->earlierKept);
  EXPECT_FALSE(summary.earlierKept);
  // The log's place went in place before the failure.
  EXPECT_NE(ReadBytes(dir / "site" / "a" / "00001.html").find("again 1"), std::string::npos);
}

TEST(HtmlRun, AShorterRerunLeavesNoStalePage) {
  const TempDir dir;
  WriteFile(dir / "forum.log", LogOf(12000));  // month pages, several search pieces
  const std::string site = (dir / "site").string();
  ASSERT_EQ(RunConverter(dir, {"--format", "html", (dir / "forum.log").string(), site}).status, 0);
  ASSERT_TRUE(std::filesystem::exists(dir / "site" / "1997-03.html"));
  ASSERT_TRUE(std::filesystem::exists(dir / "site" / "search-0002.js"));
  for (const char* name : {"notes.txt", "about.htm", "search-x.js", ".01234.html.bak"}) {
    WriteFile(dir / "site" / name, "mine");
  }
  WriteFile(dir / "forum.log", LogOf(4));
  const auto run = RunConverter(dir, {"--format", "html", (dir / "forum.log").string(), site});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> names = SiteNames({"00001.html", "00004.html", "dates-1997-03.html"});
  for (const char* name : {"notes.txt", "about.htm", "search-x.js", ".01234.html.bak"}) {
    names.emplace_back(name);
    EXPECT_EQ(ReadBytes(dir / "site" / name), "mine");
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(NamesIn(dir / "site"), names);
  std::size_t articles = 0, entries = 0;
  ExpectOnlyPagesThatExist(dir / "site", articles, entries);
  EXPECT_EQ(articles, 4u);
  EXPECT_EQ(entries, 4u);
}

// A file the user puts in place of a page of the earlier site while the
// run goes on is the user's: it stays.
TEST(HtmlRun, AFileTheUserPutsWhereAStalePageWasStays) {
  const TempDir dir;
  WriteFile(dir / "forum.log", LogOf(7));
  ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(HtmlRun(dir))));
  WriteFile(dir / "forum.log", LogOf(4));
  ConversionRequest request = HtmlRun(dir);
  request.progress = [&](std::uint64_t, std::uint64_t) {
    WriteFile(dir / "site" / "00007.html", "mine");
    return true;
  };
  ASSERT_TRUE(std::holds_alternative<MessagesWritten>(ConvertLogFile(request)));
  EXPECT_EQ(ReadBytes(dir / "site" / "00007.html"), "mine");
}

// Over many logs: a place written again holds only the new pages, the top
// only the new site's files; a place of an earlier run with no log now
// stays as it was, and the top no longer links it.
TEST(HtmlRun, AShorterRerunOverManyLogsLeavesNoStalePageWhereItWrote) {
  const TempDir dir;
  std::filesystem::create_directories(dir / "logs");
  WriteFile(dir / "logs" / "a.log", LogOf(6000));
  WriteFile(dir / "logs" / "b.log", LogOf(4));
  // An earlier site of one log at the top, then of many logs.
  WriteFile(dir / "one.log", LogOf(7));
  ASSERT_EQ(
      RunConverter(dir, {"--format", "html", (dir / "one.log").string(), (dir / "site").string()})
          .status,
      0);
  ASSERT_EQ(
      RunConverter(dir, {"--format", "html", (dir / "logs").string(), (dir / "site").string()})
          .status,
      0);
  // The top's own files of the earlier site went: they are not the new one's.
  EXPECT_FALSE(std::filesystem::exists(dir / "site" / "00007.html"));
  EXPECT_EQ(ReadBytes(dir / "site" / "search-0001.js").find("\"00007.html"), std::string::npos);
  const auto placeB = Snapshot(dir / "site" / "b");
  std::filesystem::remove(dir / "logs" / "b.log");
  WriteFile(dir / "logs" / "a.log", LogOf(4));
  const auto run =
      RunConverter(dir, {"--format", "html", (dir / "logs").string(), (dir / "site").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> names = SiteNames({"a", "b"});
  for (const std::string page : {"00001.html", "00004.html", "index.html", "dates-1997-03.html"}) {
    names.push_back("a/" + page);
  }
  for (const auto& [name, bytes] : placeB) names.push_back("b/" + name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(NamesIn(dir / "site"), names);
  EXPECT_EQ(Snapshot(dir / "site" / "b"), placeB);
  const std::string index = ReadBytes(dir / "site" / "index.html");
  EXPECT_NE(index.find("href=\"a/index.html\""), std::string::npos);
  EXPECT_EQ(index.find("href=\"b/"), std::string::npos);
}

// A run killed part way leaves its temporaries, and search pieces past the
// next run's count: the next run into the folder takes them away. Hidden
// files of other names stay; one of a temporary's name that holds the
// user's words refuses the run.
TEST(HtmlRun, LeftoversOfAKilledRunGoAndTheUsersLookAlikesStay) {
  const TempDir dir;
  WriteFile(dir / "forum.log", LogOf(4));
  const std::string site = (dir / "site").string();
  ASSERT_EQ(RunConverter(dir, {"--format", "html", (dir / "forum.log").string(), site}).status, 0);
  const std::string page(
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<meta "
      "name=\"generator\" content=\"Pelavoro\">\n");
  const std::string script = "/* generator: Pelavoro */\n";
  const std::vector<std::pair<std::string, std::string>> leftovers = {
      {".01234.html.tmp", page + "<title>half"},  // cut short after a buffer
      {".00002.html.tmp", ""},                    // made, nothing written yet
      {".index.html.tmp", page.substr(0, 20)},    // cut inside its first bytes
      {".search-0082.js.tmp", script + "pelavoroPiece(["},
      {".1997-03.html.tmp", page + "<h1>whole</h1>"},  // a re-run's, whole, waiting
      {"search-0082.js", script + "pelavoroPiece([\n]);\n"},
  };
  for (const auto& [name, bytes] : leftovers) WriteFile(dir / "site" / name, bytes);
  const std::vector<std::string> theUsers = {".notes.tmp", ".01234.html.bak", "01234.html.tmp",
                                             ".search-x.js.tmp", ".01234.htm.tmp"};
  for (const std::string& name : theUsers) WriteFile(dir / "site" / name, "mine");
  // Another name of a file of the user's, which begins as a page does.
  WriteFile(dir / "keep.html", page);
  std::error_code linked;
  std::filesystem::create_hard_link(dir / "keep.html", dir / "site" / ".00009.html.tmp", linked);
  std::vector<std::string> stay = theUsers;
  if (!linked) stay.push_back(".00009.html.tmp");
  const auto run = RunConverter(dir, {"--format", "html", (dir / "forum.log").string(), site});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> names = SiteNames({"00001.html", "00004.html", "dates-1997-03.html"});
  names.insert(names.end(), stay.begin(), stay.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(NamesIn(dir / "site"), names);
  for (const std::string& name : theUsers) EXPECT_EQ(ReadBytes(dir / "site" / name), "mine");

  // A file of the user's under a temporary's name, at the top or in a place.
  WriteFile(dir / "one.log", LogOf(2));
  for (const bool many : {false, true}) {
    SCOPED_TRACE(many ? "in a place" : "at the top");
    const std::filesystem::path folder = many ? dir / "site" / "forum" : dir / "site";
    std::filesystem::create_directories(folder);
    WriteFile(folder / ".00003.html.tmp", "my notes");
    const auto before = Snapshot(dir / "site");
    std::vector<std::string> arguments = {"--format", "html", (dir / "forum.log").string()};
    if (many) arguments.push_back((dir / "one.log").string());
    arguments.push_back(site);
    const auto refused = RunConverter(dir, arguments);
    EXPECT_EQ(refused.status, 3) << refused.err;
    EXPECT_NE(refused.err.find(".00003.html.tmp"), std::string::npos) << refused.err;
    EXPECT_EQ(Snapshot(dir / "site"), before);
    std::filesystem::remove(folder / ".00003.html.tmp");
  }
}

// A first run writes each page under its own name: killed, it leaves the one
// in hand cut short there, begun with the mark. The next run takes it for
// ours (replaced, or gone as stale), and so does one left empty or cut
// inside the mark, as a kill at the moment the page was made leaves it.
TEST(HtmlRun, APageAKilledFirstRunLeftCutShortOrEmptyIsReplaced) {
  const TempDir dir;
  WriteFile(dir / "forum.log", LogOf(4));
  const std::string page(
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<meta "
      "name=\"generator\" content=\"Pelavoro\">\n");
  const std::pair<std::string, std::string> cuts[] = {{"00004.html", page + "<title>half"},
                                                      {"00007.html", page + "<title>half"},
                                                      {"00004.html", ""},
                                                      {"00007.html", page.substr(0, 20)}};
  for (const auto& [cut, bytes] : cuts) {
    SCOPED_TRACE(cut + " of " + std::to_string(bytes.size()) + " bytes");
    const std::filesystem::path site = dir / ("site-" + cut + std::to_string(bytes.size()));
    std::filesystem::create_directories(site);
    WriteFile(site / cut, bytes);
    const auto run =
        RunConverter(dir, {"--format", "html", (dir / "forum.log").string(), site.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(NamesIn(site), SiteNames({"00001.html", "00004.html", "dates-1997-03.html"}));
    EXPECT_TRUE(ReadBytes(site / "00004.html").ends_with("</html>\n"));
  }
}

}  // namespace
}  // namespace pelavoro
