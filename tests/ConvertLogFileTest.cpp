#include <gtest/gtest.h>

#include "conversion/ConvertLogFile.h"
#include "conversion/Failures.h"
#include "tests/ConverterRun.h"
#include "tests/TestSupport.h"

namespace pelavoro {
namespace {

using testing::CrLfLines;
using testing::FileNames;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Names = std::vector<std::string>;

// Records what the run asked of its owner, in order.
class RecordingOwner : public ConversionOwner {
 public:
  void ShowMessage(std::string_view message) override {
    events.push_back("show:" + std::string(message));
  }
  void OpenFolder(const std::filesystem::path& folder) override {
    events.push_back("open:" + folder.string());
  }
  void EndProgram() override { events.push_back("end"); }
  std::vector<std::string> events;
};

const std::string kHeader1 = "00001/00001 ID00000001Author One       Subject one";
const std::string kHeader2 = "00002/00001 ID00000002Author Two       Subject two";
const std::string kDate = "(  8)  97/03/14 12:34";
const std::string kBlock1 =
    "From: Author One <ID00000001@niftyserve.or.jp>\r\n"
    "Subject: Subject one\r\n"
    "Date: 14 Mar 1997 12:34:00 +0900\r\n"
    "Message-Id: <00001>\r\n"
    "Content-Type: text/plain; charset=\"Shift_JIS\"\r\n"
    "Content-Transfer-Encoding: 8bit\r\n";
const std::string kBlock2 =
    "From: Author Two <ID00000002@niftyserve.or.jp>\r\n"
    "Subject: Subject two\r\n"
    "Date: 14 Mar 1997 12:34:00 +0900\r\n"
    "Message-Id: <00002>\r\n"
    "Content-Type: text/plain; charset=\"Shift_JIS\"\r\n"
    "Content-Transfer-Encoding: 8bit\r\n";

class ConvertLogFileTest : public ::testing::Test {
 protected:
  ConversionOutcome Convert(std::string_view logBytes, std::string_view prefix = "") {
    WriteBytes(log_, logBytes);
    return ConvertLogFile(log_, out_, prefix, owner_);
  }
  std::string Message(std::string_view name) { return ReadBytes(out_ / name); }
  std::vector<std::string> Written(std::size_t count) {
    return {"show:" + std::to_string(count) + std::string(kFilesWrittenMessage),
            "open:" + out_.string()};
  }

  TempDir dir_;
  std::filesystem::path log_ = dir_ / "forum.log";
  std::filesystem::path out_ = dir_ / "~EML";
  RecordingOwner owner_;
};

TEST_F(ConvertLogFileTest, NotALog) {
  const std::string cases[] = {
      "",
      CrLfLines({"just", "some text"}),
      // lines ended by LF alone read as one line
      kHeader1 + "\n" + kDate + "\nbody\n",
      // the first header line found is the last line
      CrLfLines({"intro"}) + kHeader1,
      // a header never followed by a date line writes no message
      CrLfLines({kHeader1, "no date", kHeader2, "none either"}),
  };
  for (const auto& log : cases) {
    owner_.events.clear();
    EXPECT_EQ(Convert(log), ConversionOutcome::NotALog) << log;
    EXPECT_EQ(owner_.events, Names{"show:" + std::string(kNotALogMessage)});
    EXPECT_TRUE(std::filesystem::is_directory(out_));  // created before the message
    EXPECT_TRUE(FileNames(out_).empty());
  }
}

TEST_F(ConvertLogFileTest, OneMessageKeepsItsTextAfterTheHeaderBlock) {
  EXPECT_EQ(Convert(CrLfLines({"before", kHeader1, kDate, "one", "", "three"})),
            ConversionOutcome::FilesWritten);
  EXPECT_EQ(owner_.events, Written(1));
  EXPECT_EQ(FileNames(out_), Names{"00001.eml"});
  EXPECT_EQ(Message("00001.eml"), kBlock1 + "one\r\n\r\nthree\r\n");
}

TEST_F(ConvertLogFileTest, LineRulesReachTheMessageFiles) {
  struct Case {
    const char* what;
    std::string log;
    std::string first, second;  // expected files 00001.eml and 00002.eml ("-" = none)
  };
  const Case cases[] = {
      {"byte 26 after the second date line ends the input",
       CrLfLines({kHeader1, kDate, "a", kHeader2, kDate}) + "\x1a"
                                                            "after\r\n",
       kBlock1 + "a\r\n", kBlock2},
      {"CR LF then byte 26 is the same as the end", CrLfLines({kHeader1, kDate, "a"}) + "\x1a",
       kBlock1 + "a\r\n", "-"},
      {"an erased line is dropped, a longer one is copied",
       CrLfLines({kHeader1, kDate, " \b", " \bx", "\b "}), kBlock1 + " \bx\r\n\b \r\n", "-"},
      {"a header without date line is text of the previous message, and so is the next line",
       CrLfLines({kHeader1, kDate, "a", kHeader2, kHeader2, kDate, "b"}),
       kBlock1 + "a\r\n" + kHeader2 + "\r\n" + kHeader2 + "\r\n" + kDate + "\r\nb\r\n", "-"},
      {"a header as last line adds itself and an empty line",
       CrLfLines({kHeader1, kDate, "a"}) + kHeader2, kBlock1 + "a\r\n" + kHeader2 + "\r\n\r\n",
       "-"},
      {"a lone LF and NUL stay in the body",
       CrLfLines({kHeader1, kDate, std::string("x\ny\0z", 5)}),
       kBlock1 + std::string("x\ny\0z\r\n", 7), "-"},
      {"text before the first message file is dropped, the run goes on",
       CrLfLines({kHeader1, "no date", kHeader2, kDate, "b"}), "-", kBlock2 + "b\r\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(out_);
    owner_.events.clear();
    EXPECT_EQ(Convert(c.log), ConversionOutcome::FilesWritten) << c.what;
    const bool hasFirst = c.first != "-", hasSecond = c.second != "-";
    EXPECT_EQ(owner_.events, Written(std::size_t{hasFirst} + hasSecond)) << c.what;
    EXPECT_EQ(std::filesystem::exists(out_ / "00001.eml"), hasFirst) << c.what;
    EXPECT_EQ(std::filesystem::exists(out_ / "00002.eml"), hasSecond) << c.what;
    if (hasFirst) {
      EXPECT_EQ(Message("00001.eml"), c.first) << c.what;
    }
    if (hasSecond) {
      EXPECT_EQ(Message("00002.eml"), c.second) << c.what;
    }
  }
}

TEST_F(ConvertLogFileTest, ShortNumberingAndPrefix) {
  const std::string header = "123/120   ID00000003Short Author     XShort subject";
  EXPECT_EQ(Convert(CrLfLines({header, kDate + "  120", "text"}), "Re\\#:"),
            ConversionOutcome::FilesWritten);
  EXPECT_EQ(Message("00123.eml"),
            "From: Short Author <ID00000003@niftyserve.or.jp>\r\n"
            "Subject: Re00123: Short subject\r\n"
            "Date: 14 Mar 1997 12:34:00 +0900\r\n"
            "Message-Id: <00123>\r\n"
            "References: <00120>\r\n"
            "Content-Type: text/plain; charset=\"Shift_JIS\"\r\n"
            "Content-Transfer-Encoding: 8bit\r\n"
            "text\r\n");
}

TEST_F(ConvertLogFileTest, RepeatedNumberKeepsEveryMessage) {
  std::filesystem::create_directory(out_);
  WriteBytes(out_ / "00001.eml", "left by an earlier run");
  EXPECT_EQ(Convert(CrLfLines({kHeader1, kDate, "a", kHeader1, kDate, "b", kHeader1, kDate, "c"})),
            ConversionOutcome::FilesWritten);
  EXPECT_EQ(owner_.events, Written(3));
  EXPECT_EQ(FileNames(out_), (Names{"00001-2.eml", "00001-3.eml", "00001.eml"}));
  EXPECT_EQ(Message("00001.eml"), kBlock1 + "a\r\n");
  EXPECT_EQ(Message("00001-2.eml"), kBlock1 + "b\r\n");  // Message-Id unchanged
  EXPECT_EQ(Message("00001-3.eml"), kBlock1 + "c\r\n");
}

TEST_F(ConvertLogFileTest, BadDateStopsTheRunWithEarlierFilesComplete) {
  const std::string badDate = "(  8)  97/04/31 12:00";
  try {
    Convert(CrLfLines({kHeader1, kDate, "a", "b", kHeader2, badDate, "c"}));
    FAIL() << "no DateConversionError";
  } catch (const DateConversionError& error) {
    EXPECT_STREQ(error.what(), "'97/04/31 12:00' は日付または時刻ではありません");
  }
  EXPECT_TRUE(owner_.events.empty());
  EXPECT_EQ(FileNames(out_), Names{"00001.eml"});
  EXPECT_EQ(Message("00001.eml"), kBlock1 + "a\r\nb\r\n");
}

TEST_F(ConvertLogFileTest, IoFailures) {
  const std::vector<std::string> failed{"show:" + std::string(kIoFailureMessage), "end"};
  // The log does not exist: the output folder has been created already.
  EXPECT_EQ(ConvertLogFile(dir_ / "missing.log", out_, "", owner_), ConversionOutcome::IoFailure);
  EXPECT_EQ(owner_.events, failed);
  EXPECT_TRUE(std::filesystem::is_directory(out_));

  // The output folder is a plain file: the first message file cannot be made.
  owner_.events.clear();
  std::filesystem::remove_all(out_);
  WriteBytes(out_, "a file");
  EXPECT_EQ(Convert(CrLfLines({kHeader1, kDate, "a"})), ConversionOutcome::IoFailure);
  EXPECT_EQ(owner_.events, failed);
  EXPECT_EQ(ReadBytes(out_), "a file");

  // The output folder's parent is missing: only one level is created.
  owner_.events.clear();
  EXPECT_EQ(ConvertLogFile(log_, dir_ / "no" / "such", "", owner_), ConversionOutcome::IoFailure);
  EXPECT_EQ(owner_.events, failed);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no"));
}

TEST_F(ConvertLogFileTest, BundledSampleMatchesExpectedFiles) {
  const std::filesystem::path expected = PELAVORO_TEST_DATA "/forum-expected";
  EXPECT_EQ(ConvertLogFile(PELAVORO_SAMPLE_LOG, out_, "[\\#]", owner_),
            ConversionOutcome::FilesWritten);
  ASSERT_EQ(FileNames(out_), FileNames(expected));
  for (const auto& name : FileNames(expected)) {
    EXPECT_EQ(Message(name), ReadBytes(expected / name)) << name;
  }
}

TEST(PelavoroConvert, ExitStatusAndMessages) {
  TempDir dir;
  const std::string log = (dir / "in.log").string(), out = (dir / "out").string();
  using testing::RunConverter;

  WriteBytes(log, CrLfLines({kHeader1, kDate, "a", kHeader2, kDate, "b"}));
  auto run = RunConverter(dir, {"--prefix", "[\xc2\xa5#]", log, out});  // yen sign from UTF-8
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "2個のファイルを書き出しました.\n"
            "Outlook Express 5 を起動して任意のフォルダにドラッグ&ドロップして下さい.\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(dir / "out" / "00002.eml").substr(48, 25), "Subject: [00002] Subject ");

  run = RunConverter(dir, {"--prefix", "", log, out});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadBytes(dir / "out" / "00001.eml"), kBlock1 + "a\r\n");

  WriteBytes(log, "no log\r\n");
  run = RunConverter(dir, {log, out});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ログファイルではないようです.\n");

  WriteBytes(log, CrLfLines({kHeader1, "(  8)  97/03/14 24:00"}));
  run = RunConverter(dir, {log, out});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "'97/03/14 24:00' は日付または時刻ではありません.\n");

  run = RunConverter(dir, {(dir / "missing").string(), out});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "I/O エラー.\nプログラムを終了します.\n");

  const std::vector<std::vector<std::string>> usages{
      {}, {"only-one"}, {"a", "b", "c"}, {"--prefix"}, {"--bogus", "a", "b"}};
  for (const auto& usage : usages) {
    run = RunConverter(dir, usage);
    EXPECT_EQ(run.status, 64) << usage.size();
    EXPECT_EQ(run.err, "usage: pelavoro-convert [--prefix TEMPLATE] LOGFILE OUTDIR\n");
  }
  run = RunConverter(dir, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "usage: pelavoro-convert [--prefix TEMPLATE] LOGFILE OUTDIR\n");
}

}  // namespace
}  // namespace pelavoro
