// Logs in the forms they survived in, brought back to code page 932 with
// CR LF: what a broken character does at a line end, and which form a log's
// start is taken for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/LogInput.h"
#include "tests/support/ShortReadSource.h"

namespace pelavoro {
namespace {

// Everything `bytes` gives through the transcoder, read `longest` bytes at
// most at a time.
std::string Transcoded(std::string_view bytes, InputEncoding encoding, std::size_t longest) {
  testing::ShortReadSource inner(bytes, longest);
  TranscodingSource source(inner, encoding);
  std::string out;
  char buffer[64];
  while (const std::size_t got = source.Read(buffer, sizeof buffer)) out.append(buffer, got);
  return out;
}

TEST(LogInput, ALineEndAlwaysEndsTheCharacterBeforeIt) {
  struct Case {
    InputEncoding encoding;
    const char* broken;    // a character cut short by the line end
    const char* expected;  // what the line becomes
  };
  const Case cases[] = {
      {InputEncoding::EucJp, "\x8F", "?"},
      {InputEncoding::EucJp, "\x8F\xA1", "?"},
      {InputEncoding::EucJp, "\xA4", "?"},
      {InputEncoding::EucJp, "\x8E", "?"},
      {InputEncoding::EucJp, "\xA4\xA2\x8F", "\x82\xA0?"},
      {InputEncoding::Iso2022Jp, "\x1b$B\x30", "?"},
      {InputEncoding::Iso2022Jp, "\x1b$B\x30\x21\x30", "\x88\x9f?"},
      {InputEncoding::Iso2022Jp, "\x1b$", "?"},
      {InputEncoding::Iso2022Jp, "\x1b(", "?"},
      {InputEncoding::Iso2022Jp, "\x1b$(", "?"},
      {InputEncoding::Iso2022Jp, "\x1b$(D\x30", "?"},
      {InputEncoding::Utf8, "\xE3", "?"},
      {InputEncoding::Utf8, "\xE3\x81", "?"},
      {InputEncoding::Utf8, "\xF0\x9F\x98", "?"},
      {InputEncoding::ShiftJis, "\x82", "\x82"},
  };
  for (const Case& c : cases) {
    for (const std::string lineEnd : {"\r\n", "\n", "\r"}) {
      if (lineEnd == "\n" && c.encoding == InputEncoding::ShiftJis) continue;  // LF is a byte there
      // The next message's header must come through whole.
      const std::string log = std::string("A") + c.broken + lineEnd + "00002/00001 B" + lineEnd;
      for (const std::size_t longest : {std::size_t{1}, std::size_t{4096}}) {
        SCOPED_TRACE(::testing::Message() << InputEncodingName(c.encoding) << " "
                                          << ::testing::PrintToString(std::string(c.broken))
                                          << " line end " << lineEnd.size() << " read " << longest);
        const std::string expectedEnd = lineEnd == "\r" ? "\r" : "\r\n";
        EXPECT_EQ(Transcoded(log, c.encoding, longest),
                  std::string("A") + c.expected + expectedEnd + "00002/00001 B" + expectedEnd);
      }
    }
  }
}

TEST(LogInput, FormFoundFromTheLogsStart) {
  const std::string header = "00001/00000 ID000001  ";
  struct Case {
    const char* what;
    std::string start;
    InputEncoding expected;
  };
  const Case cases[] = {
      // "ｺﾝﾆﾁﾊ｡" and "ﾔﾏﾀﾞ": even runs of half-width katakana, valid EUC-JP too.
      {"Shift_JIS with only half-width katakana",
       header + "\xD4\xCF\xC0\xDE\r\n\xBA\xDD\xC6\xC1\xCA\xA1\r\n", InputEncoding::ShiftJis},
      // "こんにちは、山田です。"
      {"EUC-JP text",
       header + "\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF\xA1\xA2\xBB\xB3\xC5\xC4"
                "\xA4\xC7\xA4\xB9\xA1\xA3\n",
       InputEncoding::EucJp},
      // "東京" alone: no kana, but 0xFE is no Shift_JIS byte.
      {"EUC-JP kanji that Shift_JIS cannot hold", header + "\xC5\xEC\xB5\xFE\n",
       InputEncoding::EucJp},
      // "ﾃｽﾄ" in EUC-JP's half-width katakana.
      {"EUC-JP half-width katakana", header + "\x8E\xC3\x8E\xBD\x8E\xC4\n", InputEncoding::EucJp},
      // Bytes both forms can hold: EUC-JP when at least a quarter of the
      // pairs are kana or punctuation (here "あ", lead 0xA4), else
      // half-width katakana in Shift_JIS.
      {"one pair in four is kana", header + "\xA4\xA2\xB0\xB1\xB2\xB3\xB4\xB5\n",
       InputEncoding::EucJp},
      {"one pair in five is kana", header + "\xA4\xA2\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\n",
       InputEncoding::ShiftJis},
      // "こんにちは" in Shift_JIS: lead bytes EUC-JP never has.
      {"Shift_JIS hiragana", header + "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\r\n",
       InputEncoding::ShiftJis},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectInputForm(c.start, true).encoding, c.expected) << c.what;
  }
}

// The log's start a byte at a time, then what a stopped pipe or a failed
// read throws: nothing more.
class StartThenThrow : public ByteSource {
 public:
  struct Thrown {};
  explicit StartThenThrow(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (bytes_.empty() || size == 0) throw Thrown{};
    buffer[0] = bytes_.front();
    bytes_.remove_prefix(1);
    ++given_;
    return 1;
  }
  std::size_t Given() const { return given_; }

 private:
  std::string_view bytes_;
  std::size_t given_ = 0;
};

TEST(LogInput, ALogIsConvertedAsItComesOnceNoByteCanChangeItsForm) {
  const std::string header = "00001/00000 ID000001  ";
  struct Case {
    const char* what;
    std::string start;
    InputEncoding requested;
    // Bytes read before the form is known, or 0: only once the start ends.
    std::size_t settledAfter;
  };
  const std::string hiragana = "\x82\xB1\x82\xF1";  // "こん": neither UTF-8 nor EUC-JP
  const Case cases[] = {
      {"Shift_JIS, CR LF", header + hiragana + "\r\ntext\r\n", InputEncoding::Auto,
       header.size() + hiragana.size() + 1},
      {"Shift_JIS without a CR yet", header + hiragana + "\ntext\n", InputEncoding::Auto, 0},
      {"a CR, 7-bit so far", header + "\r\ntext\r\n", InputEncoding::Auto, 0},
      // Valid EUC-JP so far: a later byte may still make it Shift_JIS.
      {"EUC-JP, CR LF", header + "\xA4\xB3\xA4\xF3\r\n", InputEncoding::Auto, 0},
      {"UTF-8, LF", header + "\xE3\x81\x93\n", InputEncoding::Auto, 0},
      {"a byte order mark and a CR", "\xEF\xBB\xBF" + header + "\r\n", InputEncoding::Auto,
       3 + header.size() + 1},
      {"EUC-JP asked for, CR LF", header + "\xA4\xB3\r\ntext\r\n", InputEncoding::EucJp,
       header.size() + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartThenThrow inner(c.start);
    TranscodingSource source(inner, c.requested);
    const InputForm form = source.Form();
    EXPECT_EQ(inner.Given(), c.settledAfter == 0 ? c.start.size() : c.settledAfter);
    // Settled early or not, the form is the one the whole start gives.
    InputForm whole = DetectInputForm(c.start, false);
    if (c.requested != InputEncoding::Auto) whole.encoding = c.requested;
    EXPECT_EQ(form.encoding, whole.encoding);
    EXPECT_EQ(form.lineFeedEnds, whole.lineFeedEnds);
    // Every byte that came is handed out before what stopped the reading.
    std::string out;
    char buffer[64];
    EXPECT_THROW(
        {
          while (const std::size_t got = source.Read(buffer, sizeof buffer))
            out.append(buffer, got);
        },
        StartThenThrow::Thrown);
    EXPECT_EQ(out.size() >= c.start.size() - (form.byteOrderMark ? 3 : 0), true) << out;
    EXPECT_EQ(out.starts_with("00001/00000"), true) << out;
  }
}

}  // namespace
}  // namespace pelavoro
