// The search index from memory: every key of the pieces' folded texts
// lists exactly the pieces and their messages that hold it, however small
// the runs it is built in, so that a search loads every piece that may hold
// its words, and searches every message of them that may.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "html/CodePoints.h"
#include "html/SearchIndex.h"
#include "html/SearchText.h"
#include "html/SearchTexts.h"
#include "tests/support/MemorySite.h"

namespace pelavoro {
namespace {

using testing::MemoryFolder;
using testing::MemorySpill;

struct Message {
  std::string subject, name, memberId, text;
};

// Random texts of few characters, so that keys repeat across pieces: kana
// of both widths and their marks, ASCII of both widths, blanks, line ends.
std::vector<Message> RandomMessages(std::size_t count) {
  const std::vector<std::string> units = {"あ", "い", "カ", "ｶ", "ﾞ",  "ｷ", "ﾟ",  "設", "定", "a",
                                          "B",  "Ｃ", "ｄ", "1", "１", " ", "　", "\n", "ー", "~"};
  std::mt19937 random(40);
  // Mostly kanji of a few hundred, so that most pairs stand in few pieces.
  const auto unit = [&] {
    if (random() % 2 == 0) return units[random() % units.size()];
    std::string kanji;
    AppendUtf8(kanji, 0x4E00 + random() % 300);
    return kanji;
  };
  const auto text = [&](std::size_t most) {
    std::string out;
    for (std::size_t n = random() % most; n > 0; --n) out += unit();
    return out;
  };
  std::vector<Message> messages;
  for (std::size_t i = 0; i < count; ++i) {
    messages.push_back({text(6), text(4), "ABC" + std::to_string(random() % 1000), text(60)});
  }
  return messages;
}

// The index pieces' keys and lists: "key":"list" lines.
// A piece and the bits of its messages that hold a key.
using Holding = std::pair<std::uint32_t, std::uint32_t>;

std::map<std::string, std::vector<Holding>> ListsOf(
    const std::map<std::string, std::string>& files) {
  std::map<std::string, std::vector<Holding>> lists;
  for (const auto& [name, bytes] : files) {
    if (!name.starts_with("terms-")) continue;
    for (std::size_t at = 0; (at = bytes.find("\n\"", at)) != std::string::npos;) {
      const std::size_t keyEnd = bytes.find("\":\"", at + 2);
      const std::size_t listEnd = bytes.find('"', keyEnd + 3);
      const std::string key = bytes.substr(at + 2, keyEnd - at - 2);
      const std::string list = bytes.substr(keyEnd + 3, listEnd - keyEnd - 3);
      EXPECT_FALSE(lists.contains(key)) << key << " twice";
      std::vector<Holding>& pieces = lists[key];
      std::size_t i = 0;
      const auto number = [&] {
        std::uint32_t value = 0, scale = 1;
        for (;;) {
          const std::size_t digit = kListDigits.find(list.at(i++));
          if (digit < 32) return value + static_cast<std::uint32_t>(digit) * scale;
          value += static_cast<std::uint32_t>(digit - 32) * scale;
          scale *= 32;
        }
      };
      for (std::uint32_t next = 0; i < list.size();) {
        const std::uint32_t start = next + number();
        const std::uint32_t what = number();
        if (what % 2 == 1) {
          pieces.push_back({start, what / 2});
          next = start + 1;
          continue;
        }
        const std::uint32_t end = start + what / 2 + 1;
        for (std::uint32_t piece = start; piece < end; ++piece) pieces.push_back({piece, 0xFFFF});
        next = end;
      }
      at = listEnd;
    }
  }
  return lists;
}

std::map<std::string, std::string> IndexOf(const std::vector<Message>& messages,
                                           std::size_t runBytes) {
  MemorySpill spill;
  SearchTexts texts(spill);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    // Given in another order, by date in the pieces: the date of each is
    // its place.
    const std::size_t at = (i * 13) % messages.size();
    texts.Add(0, {.page = "00001.html",
                  .stem = "00001",
                  .subject = messages[at].subject,
                  .name = messages[at].name,
                  .memberId = messages[at].memberId,
                  .text = messages[at].text,
                  .date = static_cast<PackedDate>(1000 + at)});
  }
  std::map<std::string, std::string> files;
  MemoryFolder folder(files);
  MemorySpill runs;
  const std::string links[] = {""};
  const SearchIndexWritten written = WriteSearchIndex(texts, {0}, links, folder, runs, runBytes);
  EXPECT_EQ(written.messages, messages.size());
  EXPECT_EQ(written.pieces, (messages.size() + kMessagesPerPiece - 1) / kMessagesPerPiece);
  return files;
}

TEST(SearchIndex, EveryKeyListsExactlyThePiecesThatHoldItHoweverSmallItsRuns) {
  const std::vector<Message> messages = RandomMessages(700);  // 44 pieces
  // What each message holds, folded as the search folds it.
  std::vector<std::string> folded(messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const Message& m = messages[i];
    AppendSearchFolded(folded[i], m.subject + "\n" + m.name + "\n" + m.memberId + "\n" + m.text);
  }
  const std::map<std::string, std::string> whole = IndexOf(messages, 4 << 20);
  const auto lists = ListsOf(whole);
  // Every character and pair of the texts, as search.js asks for them.
  std::set<std::string> keys;
  for (const std::string& text : folded) {
    ForEachKey(text, [&](SearchKey key) {
      keys.insert(KeyText(key));
      if (key >> 21 != 0) {
        keys.insert(KeyText((key >> 21) - 1));
        keys.insert(KeyText(key & 0x1FFFFF));
      }
    });
  }
  EXPECT_GT(keys.size(), 1000u);
  EXPECT_EQ(lists.size(), keys.size());
  std::size_t some = 0;  // pieces some of whose messages hold a key
  for (const std::string& key : keys) {
    std::vector<Holding> holding;
    for (std::uint32_t p = 0; p * kMessagesPerPiece < messages.size(); ++p) {
      std::uint32_t bits = 0;
      const std::size_t in = std::min(kMessagesPerPiece, messages.size() - p * kMessagesPerPiece);
      for (std::size_t n = 0; n < in; ++n) {
        if (folded[p * kMessagesPerPiece + n].find(key) != std::string::npos) bits |= 1u << n;
      }
      if (bits == 0) continue;
      // Every message: all bits, also in a last piece of fewer.
      holding.push_back({p, bits == (1u << kMessagesPerPiece) - 1 ? 0xFFFF : bits});
      some += holding.back().second != 0xFFFF;
    }
    const auto listed = lists.find(key);
    ASSERT_NE(listed, lists.end()) << key;
    EXPECT_EQ(listed->second, holding) << key;
  }
  EXPECT_GT(some, 1000u);
  // In runs of a thousand postings, merged: the same files, byte for byte.
  EXPECT_EQ(IndexOf(messages, 1), whole);
}

}  // namespace
}  // namespace pelavoro
