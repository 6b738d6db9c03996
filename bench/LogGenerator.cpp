/*
 * Makes up a forum log in code page 932 and hands it on in pieces. GenerateLog sets up one
 * Generator, whose Run appends messages to a chunk and passes the chunk on whenever it is full.
 * The choices all come from one row of dice draws started from the seed, so adding, dropping or
 * moving a draw changes the rest of the log. The expected list grows in step with the bytes:
 * Message opens an entry, and Text then adds lines to the newest one.
 */
#include "bench/LogGenerator.h"

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "text/CodePage.h"

namespace pelavoro::bench {
namespace {

// Raw output of mt19937_64 is fixed by the standard; the distributions are
// not, so numbers are drawn by hand to keep logs identical everywhere.
class Dice {
 public:
  explicit Dice(std::uint64_t seed) : engine_(seed) {}
  // Gives 0 to bound - 1. The bound must be at least 1, as a remainder by zero is undefined.
  std::uint64_t Below(std::uint64_t bound) { return engine_() % bound; }
  bool Chance(unsigned percent) { return Below(100) < percent; }

 private:
  std::mt19937_64 engine_;
};

std::vector<std::string> InCodePage932(std::initializer_list<const char*> texts) {
  std::vector<std::string> converted;
  for (const char* text : texts) converted.push_back(Utf8ToCp932(text));
  return converted;
}

// Widths count bytes, not characters, and a longer text is cut. The longest name here has six
// two-byte characters, 12 bytes, so the 17 columns for names hold it whole.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text.substr(0, width);
}

std::string Digits(std::uint64_t number, int width) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llu", width, static_cast<unsigned long long>(number));
  return text;
}

class Generator {
 public:
  Generator(const LogShape& shape, std::vector<ExpectedMessage>* expected)
      : shape_(shape),
        expected_(expected),
        dice_(shape.seed),
        names_(InCodePage932({"山田　花子", "佐藤　一郎", "鈴木　次郎", "高橋　美咲", "田中　健",
                              "渡辺　ゆかり", "伊藤　誠", "中村　彩", "小林　大輔", "加藤　瞳"})),
        subjects_(InCodePage932({"春のオフ会のお知らせ", "ソフトの表示について",
                                 "パソコン通信の思い出", "モデムの設定（予定表）",
                                 "新しいフォーラムの案内", "ダウンロードできません", "初めまして",
                                 "会議室の使い方", "今日の話題"})),
        phrases_(InCodePage932({"　皆さん、こんにちは。", "来月の日程が決まりました。",
                                "場所は駅前の喫茶店です。", "参加できる方はお知らせください。",
                                "ソフト・ダウンロードの案内も兼ねます。", "よろしくお願いします。",
                                "＞前の発言を引用します。", "表示が崩れる場合があります。",
                                "ｶﾀｶﾅの半角文字も使います。", "通信速度は2400bpsです。"})) {}

  void Run(const std::function<void(std::string_view)>& write) {
    std::string chunk;
    chunk.reserve(kChunk + 4096);
    Line(chunk, Utf8ToCp932("ＦＯＲＵＭ　ぺらぼろ会議室　ログ"));
    Line(chunk, "");
    // Tested between messages, not within one, so the last message is whole and the log can run
    // past the size. A size of 0 still gives the title and the blank line.
    while (written_ + chunk.size() < shape_.sizeBytes) {
      if (shape_.oneMessage && messages_ > 0) {
        BodyLine(chunk);
      } else {
        Message(chunk);
      }
      if (chunk.size() >= kChunk) {
        written_ += chunk.size();
        write(chunk);
        chunk.clear();
      }
    }
    // The rest, which is empty when the loop ended just after a full chunk was passed on.
    write(chunk);
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;

  static void Line(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
  }

  // A line of message text; an erased line (space, backspace) is dropped by
  // the conversion and so is not expected.
  void Text(std::string& out, std::string_view line) {
    Line(out, line);
    if (expected_ != nullptr && line != " \b") expected_->back().lines.emplace_back(line);
  }

  void BodyLine(std::string& out) {
    std::string line;
    const std::uint64_t count = 1 + dice_.Below(4);
    for (std::uint64_t i = 0; i < count; ++i) line += phrases_[dice_.Below(phrases_.size())];
    Text(out, line);
  }

  void Message(std::string& out) {
    // Unique numbers count up from 0 and start again at 0 after 99999; drawn ones run from 1 to
    // 99999 and may repeat.
    const std::uint64_t number = shape_.uniqueNumbers ? messages_ % 100000 : 1 + dice_.Below(99999);
    ++messages_;
    const bool isShort = number < 1000 && dice_.Chance(50);
    const bool isReply = number > 1 && dice_.Chance(40);
    // Answers one of up to 20 numbers just before: number 5 gives 1 to 4, number 500 gives 480 to
    // 499. A reply has a number above 1, which keeps the bound above 0.
    const std::uint64_t replyTo =
        isReply ? number - 1 - dice_.Below(std::min<std::uint64_t>(number - 1, 20)) : 0;
    const std::string member = "ABC" + Digits(dice_.Below(100000), 5);
    std::string subject = subjects_[dice_.Below(subjects_.size())];
    if (isReply) subject = "Re:" + subject;
    const std::string name = names_[dice_.Below(names_.size())];

    if (isShort) {
      Line(out, Digits(number, 3) + "/" + Digits(replyTo % 1000, 3) + "   " + Padded(member, 10) +
                    Padded(name, 17) + " " + subject);
    } else {
      Line(out, Digits(number, 5) + "/" + Digits(replyTo, 5) + " " + Padded(member, 10) +
                    Padded(name, 17) + subject);
    }
    // Gives, say, (042)  94/03/07 21:05. Days stop at 28, which every month has.
    std::string date = "(" + Padded(Digits(1 + dice_.Below(99), 3) + ")", 6) +
                       Digits(86 + dice_.Below(14), 2) + "/" + Digits(1 + dice_.Below(12), 2) +
                       "/" + Digits(1 + dice_.Below(28), 2) + " " + Digits(dice_.Below(24), 2) +
                       ":" + Digits(dice_.Below(60), 2);
    if (isReply) date += "  " + (isShort ? Digits(replyTo % 1000, 3) : Digits(replyTo, 5));
    Line(out, date);
    // Must come before the first Text call, which writes to the last entry. The number has five
    // digits here even under a three-digit header.
    if (expected_ != nullptr) expected_->push_back({Digits(number, 5), {}});

    Text(out, "");
    // 10 to 55 lines; none for a single long message, as Run adds its text lines afterwards.
    const std::uint64_t lines = shape_.oneMessage ? 0 : 10 + dice_.Below(46);
    for (std::uint64_t i = 0; i < lines; ++i) {
      if (dice_.Chance(10)) {
        Text(out, "");
      } else {
        BodyLine(out);
      }
    }
    if (dice_.Chance(5)) Text(out, " \b");
    if (dice_.Chance(30)) Text(out, std::string(60, '-'));
    Text(out, "");
  }

  LogShape shape_;
  std::vector<ExpectedMessage>* expected_;
  Dice dice_;
  std::vector<std::string> names_, subjects_, phrases_;
  std::uint64_t written_ = 0;
  std::uint64_t messages_ = 0;
};

}  // namespace

void GenerateLog(const LogShape& shape, const std::function<void(std::string_view)>& write,
                 std::vector<ExpectedMessage>* expected) {
  Generator(shape, expected).Run(write);
}

}  // namespace pelavoro::bench
