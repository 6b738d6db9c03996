/*
 * Checks how a command line becomes a request to convert, a call for help or a message about what
 * is wrong with it. ParseArguments gives one value whose outcome says which of its other members
 * count: the problem text for WrongUsage, the inputs and the request for Run. The tests therefore
 * look at the outcome before the request. Messages are compared whole in English, the default, and
 * in Japanese, so a new choice for an option must be added to the expected texts in both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Arguments.h"

namespace pelavoro {
namespace {

using Outcome = Arguments::Outcome;

TEST(CliArguments, WrongUsageNamesTheArgumentAtFault) {
  struct Case {
    std::vector<std::string> args;
    std::string problem, japanese;
  };
  // A fault in an option is told ahead of a missing folder: "a --prefix" lacks OUTDIR too, but the
  // message is about --prefix. An unknown option is named without its "=1". The long id is one
  // byte over the limit: 67 dots at 3 bytes each make 201.
  const Case cases[] = {
      {{}, "LOG and OUTDIR are missing", "ログと出力フォルダがありません"},
      {{"only-one"}, "OUTDIR is missing", "出力フォルダがありません"},
      {{"a", "--prefix"}, "--prefix needs a value", "--prefix には値が必要です"},
      {{"--bogus", "a", "b"}, "unknown option \"--bogus\"", "\"--bogus\" は不明なオプションです"},
      {{"--bogus=1", "a", "b"}, "unknown option \"--bogus\"", "\"--bogus\" は不明なオプションです"},
      {{"--encoding", "iso-2022-jp", "a", "b"},
       "--encoding takes shift_jis|utf-8, not \"iso-2022-jp\"",
       "--encoding は shift_jis|utf-8 のどれかです (\"iso-2022-jp\" ではありません)"},
      {{"--format=maildirs", "a", "b"},
       "--format takes eml|mbox|maildir|html, not \"maildirs\"",
       "--format は eml|mbox|maildir|html のどれかです (\"maildirs\" ではありません)"},
      {{"--input-encoding", "sjis", "a", "b"},
       "--input-encoding takes auto|shift_jis|euc-jp|utf-8|iso-2022-jp, not \"sjis\"",
       "--input-encoding は auto|shift_jis|euc-jp|utf-8|iso-2022-jp のどれかです (\"sjis\" "
       "ではありません)"},
      {{"--log-id=", "a", "b"},
       "--log-id takes a text that is not empty",
       "--log-id には空でない文字列が必要です"},
      {{"--log-id", std::string(67, '.'), "a", "b"},
       "--log-id is too long: at most 200 bytes once escaped (a letter, digit, \"-\" or \"_\" "
       "takes 1, any other byte 3)",
       "--log-id が長すぎます: エスケープして 200 バイトまでです (英字, 数字, \"-\", \"_\" は 1, "
       "ほかのバイトは 3 バイト)"},
  };
  for (const Case& c : cases) {
    const Arguments parsed = ParseArguments(c.args);
    EXPECT_EQ(parsed.outcome, Outcome::WrongUsage) << c.problem;
    EXPECT_EQ(parsed.problem, c.problem);
    EXPECT_EQ(ParseArguments(c.args, Language::Japanese).problem, c.japanese);
  }
}

// The usage in both languages names every option and the same choices.
TEST(CliArguments, UsageIsInThePersonsLanguage) {
  const std::string english = UsageText();
  const std::string japanese = UsageText(Language::Japanese);
  EXPECT_TRUE(english.starts_with("usage: pelavoro-convert [--prefix TEMPLATE]")) << english;
  EXPECT_TRUE(japanese.starts_with("使い方: pelavoro-convert [--prefix 文字列]")) << japanese;
  // These are words the user types, so they stay untranslated; only placeholders such as TEMPLATE
  // differ between the languages.
  for (const std::string_view part :
       {"--encoding shift_jis|utf-8", "--format eml|mbox|maildir|html", "--log-id",
        "--input-encoding auto|shift_jis|euc-jp|utf-8|iso-2022-jp"}) {
    EXPECT_NE(english.find(part), std::string::npos) << part;
    EXPECT_NE(japanese.find(part), std::string::npos) << part;
  }
}

TEST(CliArguments, OptionsReachTheRequest) {
  // Mixes "--name value" with "--name=value", as both forms must work.
  const Arguments parsed = ParseArguments({"--prefix", "[€\\#]", "--encoding=utf-8", "--format",
                                           "maildir", "--input-encoding", "euc-jp", "--log-id",
                                           std::string(66, '.'), "--", "-log", "out"});
  ASSERT_EQ(parsed.outcome, Outcome::Run) << parsed.problem;
  const ConversionRequest& request = parsed.request;
  EXPECT_EQ(request.output.prefix, "[€\\#]");  // as typed: each form writes it its own way
  EXPECT_EQ(request.output.encoding, MailEncoding::Utf8);
  EXPECT_EQ(request.output.format, MailFormat::Maildir);
  EXPECT_EQ(request.inputEncoding, InputEncoding::EucJp);
  // Escaped once, here: every writer and the plan take it as it is.
  std::string escaped;
  // 66 dots give 198 bytes, the longest run of dots that still fits in 200.
  for (int i = 0; i < 66; ++i) escaped += "=2E";
  EXPECT_EQ(request.logId, escaped);
  EXPECT_EQ(request.logPath, "-log");  // after "--" nothing is an option
  EXPECT_EQ(request.output.folder, "out");

  // Several logs and folders, then the output folder.
  const Arguments several = ParseArguments({"a.log", "--format=mbox", "logs", "out"});
  ASSERT_EQ(several.outcome, Outcome::Run);
  EXPECT_EQ(several.inputs, (std::vector<std::filesystem::path>{"a.log", "logs"}));
  EXPECT_EQ(several.request.output.folder, "out");
  EXPECT_EQ(several.request.output.format, MailFormat::Mbox);

  // A lone "-" is taken as a log, not as an option.
  const Arguments defaults = ParseArguments({"-", "out"});
  ASSERT_EQ(defaults.outcome, Outcome::Run);
  EXPECT_EQ(defaults.request.output.encoding, MailEncoding::ShiftJis);
  EXPECT_EQ(defaults.request.output.format, MailFormat::Eml);
  EXPECT_EQ(defaults.request.inputEncoding, InputEncoding::Auto);
  // Help wins over the unknown option that follows it.
  EXPECT_EQ(ParseArguments({"a", "--help", "--bogus"}).outcome, Outcome::Help);
}

}  // namespace
}  // namespace pelavoro
