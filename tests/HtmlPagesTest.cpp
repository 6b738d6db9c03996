// The pages of small logs written from memory (the collector fed by the
// splitter, the page writers into memory), byte for byte as the expected
// files under tests/data/expected-html. PELAVORO_WRITE_EXPECTED=1 writes
// them anew instead, after a deliberate change: read the difference before
// committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file/PathText.h"
#include "html/LogCollector.h"
#include "html/LogPages.h"
#include "html/MemberPages.h"
#include "html/SearchIndex.h"
#include "html/SiteNames.h"
#include "html/SitePages.h"
#include "log/LogReader.h"
#include "messages/LogSplitter.h"
#include "messages/MessageNames.h"
#include "messages/NamingSink.h"
#include "tests/support/MemorySite.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UnifiedDiff.h"
#include "text/CodePage.h"

namespace pelavoro {
namespace {

using testing::MemoryFolder;
using testing::MemorySpill;

// A message of a log as the terminal saved it: header line, date line,
// text lines (UTF-8 here, code page 932 in the log; `raw` bytes as they are).
struct Posted {
  int number;
  std::string id, name, subject;
  std::string date;  // "97/03/14 18:05"
  int reply = 0;
  std::vector<std::string> lines = {};
  std::string rawSubjectEnd = {};
};

std::string Padded(std::string cp932, std::size_t width) {
  if (cp932.size() < width) cp932.append(width - cp932.size(), ' ');
  return cp932;
}

std::string LogOf(const std::string& heading, const std::vector<Posted>& messages) {
  std::string log = heading.empty() ? "" : Utf8ToCp932(heading) + "\r\n\r\n";
  for (const Posted& m : messages) {
    char number[16];
    std::snprintf(number, sizeof number, "%05d/00000 ", m.number);
    log += number + Padded(Utf8ToCp932(m.id), 10) + Padded(Utf8ToCp932(m.name), 17) +
           Utf8ToCp932(m.subject) + m.rawSubjectEnd + "\r\n";
    log += "(  5)  " + m.date;
    if (m.reply != 0) {
      char reply[16];
      std::snprintf(reply, sizeof reply, "  %05d", m.reply);
      log += reply;
    }
    log += "\r\n";
    for (const std::string& line : m.lines) log += Utf8ToCp932(line) + "\r\n";
  }
  return log;
}

struct PagedLog {
  std::string place;  // "a/" in a site of several logs; "" for one
  std::string title;  // its file's name
  std::string log;
};

struct Case {
  const char* name;
  std::vector<PagedLog> logs;
  // The most messages a page of a thread holds.
  std::uint32_t pageMessages = 200;
};

// The files of `c`'s site: every page and search piece (the style and the
// script are the sources' own bytes, left out).
std::map<std::string, std::string> SiteOf(const Case& c) {
  std::map<std::string, std::string> files;
  std::vector<SiteLog> site;
  std::vector<std::size_t> indices;
  MemorySpill searchSpill;
  SearchTexts search(searchSpill);
  std::optional<EarlierLogPages> earlier;
  MemberPages members(std::make_unique<MemorySpill>());
  if (c.logs.size() > 1) earlier.emplace();  // one log id: replies link across
  for (const PagedLog& paged : c.logs) {
    MemorySpill spill;
    LogCollector collector(spill, paged.title, paged.place.empty() ? "" : "../",
                           earlier ? &*earlier : nullptr);
    MessageNames names;
    NamingSink named(collector, names);
    MemoryByteSource source(paged.log);
    LogReader reader(source);
    LogSplitter splitter(reader, named, 64 * 1024);
    EXPECT_FALSE(splitter.Run().badDate) << c.name;
    MemoryFolder folder(files, paged.place);
    const std::string link = "../" + paged.place;
    const LogPagesWritten written =
        WriteLogPages(collector.Records(), spill,
                      {.folder = folder,
                       .search = search,
                       .log = static_cast<std::size_t>(&paged - c.logs.data()),
                       .root = paged.place.empty() ? "" : "../",
                       .file = paged.title,
                       .earlier = earlier ? &*earlier : nullptr,
                       .link = link,
                       .members = [&](std::string_view id, PackedDate date,
                                      std::string_view row) { members.Add(0, id, date, row); },
                       .fromTop = paged.place,
                       .pageMessages = c.pageMessages},
                      [] { return true; });
    EXPECT_FALSE(written.stopped);
    if (written.summary) {
      indices.push_back(static_cast<std::size_t>(&paged - c.logs.data()));
      site.push_back({paged.place, *written.summary});
    }
  }
  MemoryFolder top(files);
  std::vector<std::size_t> siteLog(c.logs.size(), SearchTexts::kNoSiteLog);
  std::vector<std::string> links;
  for (std::size_t n = 0; n < site.size(); ++n) {
    siteLog[indices[n]] = n;
    links.push_back(site[n].place);
  }
  MemorySpill runs;
  WriteSiteFiles(top, site, WriteSearchIndex(search, siteLog, links, top, runs));
  if (c.logs.size() > 1) WriteSiteIndex(top, site, "~EML");
  members.Write(top);
  for (const std::string_view shared : {kStyleSheet, kSearchScript, kMonoFace, kMonoFaceLicence}) {
    files.erase(std::string(shared));
  }
  return files;
}

const Case kCases[] = {
    {"threads",
     {{"", "forum",
       LogOf("",
             {
                 {1, "AAA00001", "山田", "雑談", "97/03/01 10:00", 0, {"", "はじめまして。", ""}},
                 {2, "BBB00002", "佐藤", "Re:雑談", "97/03/01 11:00", 1, {"どうも。"}},
                 {3, "AAA00001", "山田", "Re:Re:雑談", "97/03/02 09:30", 2, {"三つ目"}},
                 {4, "CCC00003", "鈴木", "Re:雑談", "97/03/02 12:00", 1, {"四つ目"}},
                 // Its answer is in no log of the run.
                 {5, "BBB00002", "佐藤", "古い話", "97/03/03 08:00", 99, {"前の話の続き"}},
                 // Its number stands only after it.
                 {6, "CCC00003", "鈴木", "先の話", "97/03/03 09:00", 7, {"まだない"}},
                 // Earlier than every thread before it: listed first.
                 {7, "AAA00001", "山田", "二月", "97/02/28 23:59", 0, {"月末"}},
                 // A number again, without a subject.
                 {2, "DDD00004", "高橋", "", "97/04/01 00:00", 0, {"四月"}},
                 // A chain deeper than the indent goes.
                 {8, "AAA00001", "山田", "長い鎖", "97/04/02 10:00", 0, {"1"}},
                 {9, "BBB00002", "佐藤", "Re:長い鎖", "97/04/02 10:01", 8, {"2"}},
                 {10, "AAA00001", "山田", "Re:長い鎖", "97/04/02 10:02", 9, {"3"}},
                 {11, "BBB00002", "佐藤", "Re:長い鎖", "97/04/02 10:03", 10, {"4"}},
                 {12, "AAA00001", "山田", "Re:長い鎖", "97/04/02 10:04", 11, {"5"}},
                 {13, "BBB00002", "佐藤", "Re:長い鎖", "97/04/02 10:05", 12, {"6"}},
                 // A late reply to a thread of March: by date under April.
                 {14, "CCC00003", "鈴木", "Re:雑談", "97/04/03 12:00", 1, {"遅い返信"}},
             })}}},
    {"hostile",
     {{"", "a<b>&c",
       LogOf("ＦＯＲＵＭ　ぺらぼろ会議室 <&> ",
             {
                 {1,
                  "\"&'<>",
                  "<b>名前</b>",
                  "<script>alert(\"x\")</script> & 'q'",
                  "97/03/14 18:05",
                  0,
                  {"", "", "<a href=\"javascript:x\">リンク</a> &amp; \x01\x1b[0m",
                   "ﾃﾞｽｸﾄｯﾌﾟ\tタブ ①㈱Ⅲ№髙﨑 〜－‖", "", "", "", "</div></article>", "", ""}},
                 // A subject cut inside a double-byte character.
                 {2, "X", "Y", "件名が途中で切れ", "97/03/14 18:06", 1, {"本文"}, "\x82"},
             })}}},
    {"two-logs",
     {{"a/", "a",
       LogOf("", {{1, "AAA00001", "山田", "最初", "97/03/01 10:00", 0, {"a の一"}},
                  {2, "BBB00002", "佐藤", "Re:最初", "97/03/01 11:00", 1, {"a の二"}}})},
      {"b/", "b",
       LogOf("", {{3, "AAA00001", "山田", "Re:Re:最初", "97/03/05 10:00", 2, {"b の三"}},
                  {4, "CCC00003", "鈴木", "Re:Re:Re:最初", "97/03/05 11:00", 3, {"b の四"}}})}}},
    // A reply in a later log of the id to a message on a further page of
    // an earlier log's thread links that page.
    {"two-logs-long",
     {{"a/", "a",
       LogOf("", {{1, "AAA00001", "山田", "最初", "97/03/01 10:00", 0, {"一"}},
                  {2, "BBB00002", "佐藤", "Re:最初", "97/03/01 11:00", 1, {"二"}},
                  {3, "AAA00001", "山田", "Re:Re:最初", "97/03/01 12:00", 2, {"三"}},
                  {4, "BBB00002", "佐藤", "Re:Re:Re:最初", "97/03/01 13:00", 3, {"四"}}})},
      {"b/", "b", LogOf("", {{5, "CCC00003", "鈴木", "Re:四", "97/03/05 10:00", 4, {"五"}}})}},
     3},
    // A thread of more messages than a page holds (three here): in pages,
    // each link to a message to the page that holds it.
    {"long-thread",
     {{"", "forum",
       LogOf("",
             {
                 {1, "AAA00001", "山田", "長い", "97/03/01 10:00", 0, {"一"}},
                 {2, "BBB00002", "佐藤", "Re:長い", "97/03/01 10:01", 1, {"二"}},
                 {3, "CCC00003", "鈴木", "Re:長い", "97/03/01 10:02", 1, {"三"}},
                 {4, "AAA00001", "山田", "Re:長い", "97/03/01 10:03", 1, {"四"}},
                 {5, "BBB00002", "佐藤", "Re:長い", "97/03/01 10:04", 1, {"五"}},
                 {6, "CCC00003", "鈴木", "Re:Re:長い", "97/03/01 10:05", 5, {"六"}},
                 {7, "AAA00001", "山田", "Re:Re:長い", "97/03/01 10:06", 2, {"七"}},
                 {8, "BBB00002", "佐藤", "別", "97/03/02 10:00", 0, {"八"}},
             })}},
     3},
};

TEST(HtmlPages, SmallLogsWriteTheExpectedPages) {
  const std::filesystem::path expectedRoot = PELAVORO_TEST_DATA "/expected-html";
  const bool writeExpected = std::getenv("PELAVORO_WRITE_EXPECTED") != nullptr;
  for (const Case& c : kCases) {
    const std::map<std::string, std::string> written = SiteOf(c);
    const std::filesystem::path expected = expectedRoot / c.name;
    if (writeExpected) {
      std::filesystem::remove_all(expected);
      for (const auto& [name, bytes] : written) {
        std::filesystem::create_directories((expected / name).parent_path());
        testing::WriteBytes(expected / name, bytes);
      }
      continue;
    }
    std::map<std::string, std::string> wanted;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(expected)) {
      if (!entry.is_regular_file()) continue;
      wanted.emplace(PathText(entry.path().lexically_relative(expected).generic_string()),
                     testing::ReadBytes(entry.path()));
    }
    for (const auto& [name, bytes] : wanted) {
      const auto w = written.find(name);
      if (w == written.end()) {
        ADD_FAILURE() << c.name << ": " << name << " not written";
        continue;
      }
      EXPECT_TRUE(w->second == bytes)
          << c.name << "\n"
          << testing::UnifiedDiff(bytes, w->second, "expected/" + name, "written/" + name);
    }
    for (const auto& [name, bytes] : written) {
      EXPECT_TRUE(wanted.contains(name)) << c.name << ": " << name << " not expected";
    }
  }
}

}  // namespace
}  // namespace pelavoro
