#include <gtest/gtest.h>

#ifndef _WIN32
#include <iconv.h>
#include <sys/wait.h>
#endif

#include <cstdlib>

#include "conversion/ConvertLogFile.h"
#include "file/PathText.h"
#include "log/LogInput.h"
#include "tests/support/ConverterRun.h"
#include "tests/support/ExpectedMail.h"
#include "tests/support/TestSupport.h"

namespace pelavoro {
namespace {

using testing::CrLfLines;
using testing::FileNames;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Names = std::vector<std::string>;

using testing::kNoSuchFile;
using testing::kNoSuchFolder;
using testing::kNotAFolder;

// Columns matter here: the number pair and a space take 12 characters, the member id 10, the name
// 17 with its padding, and the subject starts right after. A change to the name must keep the
// padding at 17.
const std::string kHeader1 = "00001/00001 ID00000001Author One       Subject one";
const std::string kHeader2 = "00002/00001 ID00000002Author Two       Subject two";
const std::string kDate = "(  8)  97/03/14 12:34";
// The expected header block is built from the plain field values, not cut from the header line, so
// a mistake in splitting the columns shows up as a difference.
const std::string kBlock1 = testing::ShiftJisHeaderBlock(
    {.number = "00001", .memberId = "ID00000001", .name = "Author One", .subject = "Subject one"});
const std::string kBlock2 = testing::ShiftJisHeaderBlock(
    {.number = "00002", .memberId = "ID00000002", .name = "Author Two", .subject = "Subject two"});

// A header block and the empty line that keeps text from being read as
// more header lines.
const std::string kHead1 = kBlock1 + "\r\n";
const std::string kHead2 = kBlock2 + "\r\n";

// How many files the result says were written, or -1 for another outcome.
long Written(const ConversionResult& result) {
  // The -1 keeps a failed run distinct from any real count, so a comparison with an expected
  // number fails cleanly instead of std::get throwing.
  const auto* written = std::get_if<MessagesWritten>(&result);
  return written != nullptr ? static_cast<long>(written->count) : -1;
}

class ConvertLogFileTest : public ::testing::Test {
 protected:
  ConversionResult Convert(std::string_view logBytes, std::string_view prefix = "") {
    WriteBytes(log_, logBytes);
    return ConvertLogFile({log_, {out_, std::string(prefix)}});
  }
  std::string Message(std::string_view name) { return ReadBytes(out_ / name); }

  // Must stay declared before log_ and out_: members are initialized in this order, and both paths
  // are built from dir_.
  TempDir dir_;
  std::filesystem::path log_ = dir_ / "forum.log";
  std::filesystem::path out_ = dir_ / "~EML";
};

// A lone LF inside a log line starts a line for an mbox reader: "From "
// after it is quoted, also where the line is copied in pieces and the piece
// ends anywhere inside "\n>From ". (A line that starts with a digit is read
// line by line, so a long one comes in pieces.)
TEST_F(ConvertLogFileTest, MboxQuotesFromAfterEveryLineFeedEvenAcrossPieces) {
  for (std::size_t before = 130; before <= 150; ++before) {
    const std::string text = "1" + std::string(before - 1, 'x') + "\n>From forged\nFrom too";
    WriteBytes(log_, CrLfLines({kHeader1, kDate, "", text, "From start"}));
    std::filesystem::remove_all(out_);
    ConversionRequest request{log_, {out_, ""}};
    request.output.format = MailFormat::Mbox;
    request.heldLineLength = 140;
    const ConversionResult result = ConvertLogFile(request);
    ASSERT_EQ(Written(result), 1) << before;
    const std::string mbox = ReadBytes(out_ / "forum.mbox");
    EXPECT_TRUE(mbox.ends_with("\n\n1" + std::string(before - 1, 'x') +
                               "\n>>From forged\n>From too\n>From start\n\n"))
        << before << mbox;
  }
}

TEST_F(ConvertLogFileTest, NotALog) {
  // In the third case the CR LF further on makes this a CR LF log, so the lone LF ends no line:
  // header and date stay one line, and no date line follows the header.
  const std::string cases[] = {
      "",
      CrLfLines({"just", "some text"}),
      // a lone LF inside a line of a CR-ended log stays a byte of the line
      kHeader1 + "\n" + kDate + "\r\nbody\r\n",
      // the first header line found is the last line
      CrLfLines({"intro"}) + kHeader1,
      // a header never followed by a date line writes no message
      CrLfLines({kHeader1, "no date", kHeader2, "none either"}),
  };
  // The folder is not cleared between cases, so finding it empty also shows that no earlier case
  // left a file.
  for (const auto& log : cases) {
    EXPECT_TRUE(std::holds_alternative<NotALog>(Convert(log))) << log;
    EXPECT_TRUE(std::filesystem::is_directory(out_));  // created before the message
    EXPECT_TRUE(FileNames(out_).empty());
  }
}

// The output folder stays whatever the outcome: one the run made, empty,
// as one that was there, and nothing in it is touched.
TEST_F(ConvertLogFileTest, ARunThatWritesNothingLeavesTheOutputFolder) {
  const std::filesystem::path missingLog = dir_ / "gone.log";
  std::filesystem::create_directory(dir_ / "logs-folder");
  for (const bool there : {false, true}) {
    if (there) std::filesystem::create_directory(out_);
    const ConversionResult results[] = {
        Convert(CrLfLines({"no log"})), ConvertLogFile(ConversionRequest{missingLog, {out_}}),
        ConvertLogFile(ConversionRequest{dir_ / "logs-folder", {out_}})};
    for (const ConversionResult& result : results) {
      EXPECT_EQ(Written(result), -1);
      EXPECT_TRUE(std::filesystem::is_directory(out_));
      EXPECT_TRUE(FileNames(out_).empty());
    }
    if (!there) std::filesystem::remove(out_);  // made by the run: the next finds one there
  }
  WriteBytes(out_ / "mine.txt", "the user's");
  EXPECT_TRUE(std::holds_alternative<NotALog>(Convert("")));
  EXPECT_EQ(ReadBytes(out_ / "mine.txt"), "the user's");
  // A bad date after whole messages: they stay, and their folder with them.
  std::filesystem::remove_all(out_);
  const auto bad = Convert(CrLfLines({kHeader1, kDate, "a", kHeader2, "(  8)  97/02/30 12:34"}));
  EXPECT_TRUE(std::holds_alternative<BadDate>(bad));
  EXPECT_EQ(FileNames(out_), Names{"00001.eml"});
}

// "before" comes ahead of the first header and belongs to no message, so it is dropped. The empty
// line between "one" and "three" is text and is kept.
TEST_F(ConvertLogFileTest, OneMessageKeepsItsTextAfterTheHeaderBlock) {
  const ConversionResult result =
      Convert(CrLfLines({"before", kHeader1, kDate, "one", "", "three"}));
  EXPECT_EQ(Written(result), 1);
  EXPECT_EQ(std::get<MessagesWritten>(result).folder, out_);
  EXPECT_EQ(FileNames(out_), Names{"00001.eml"});
  EXPECT_EQ(Message("00001.eml"), kHead1 + "one\r\n\r\nthree\r\n");
}

TEST_F(ConvertLogFileTest, LineRulesReachTheMessageFiles) {
  struct Case {
    const char* what;
    std::string log;
    // "-" stands for a file that must not exist, which an empty string could not tell apart from
    // an existing empty file.
    std::string first, second;  // expected files 00001.eml and 00002.eml ("-" = none)
  };
  // The byte 26 literal is split because "\x1a" would otherwise take the "af" of "after" as more
  // hex digits. The strings with a NUL give their length, 5 and 7, since a bare literal would end
  // at the NUL. In the header case, the first kHeader2 has no date after it, so it and the next
  // line are both text; the date and "b" then follow as text too, although the second kHeader2
  // does have a date line.
  const Case cases[] = {
      {"byte 26 after the second date line ends the input",
       CrLfLines({kHeader1, kDate, "a", kHeader2, kDate}) + "\x1a"
                                                            "after\r\n",
       kHead1 + "a\r\n", kBlock2},
      {"CR LF then byte 26 is the same as the end", CrLfLines({kHeader1, kDate, "a"}) + "\x1a",
       kHead1 + "a\r\n", "-"},
      {"an erased line is dropped, a longer one is copied",
       CrLfLines({kHeader1, kDate, " \b", " \bx", "\b "}), kHead1 + " \bx\r\n\b \r\n", "-"},
      {"a header without date line is text of the previous message, and so is the next line",
       CrLfLines({kHeader1, kDate, "a", kHeader2, kHeader2, kDate, "b"}),
       kHead1 + "a\r\n" + kHeader2 + "\r\n" + kHeader2 + "\r\n" + kDate + "\r\nb\r\n", "-"},
      {"a header as last line adds itself and an empty line",
       CrLfLines({kHeader1, kDate, "a"}) + kHeader2, kHead1 + "a\r\n" + kHeader2 + "\r\n\r\n", "-"},
      {"a lone LF and NUL stay in the body",
       CrLfLines({kHeader1, kDate, std::string("x\ny\0z", 5)}),
       kHead1 + std::string("x\ny\0z\r\n", 7), "-"},
      {"text before the first message file is dropped, the run goes on",
       CrLfLines({kHeader1, "no date", kHeader2, kDate, "b"}), "-", kHead2 + "b\r\n"},
  };
  for (const auto& c : cases) {
    // Convert leaves old files in place, and a leftover 00002.eml would break the cases that
    // expect none.
    std::filesystem::remove_all(out_);
    const ConversionResult result = Convert(c.log);
    const bool hasFirst = c.first != "-", hasSecond = c.second != "-";
    // Each case expects at least one file. A log that yields none is reported as NotALog, for
    // which Written gives -1 rather than 0.
    EXPECT_EQ(Written(result), long{hasFirst} + hasSecond) << c.what;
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

// The rule tested: exactly one empty line parts the headers from the text. It is added when the
// text starts at once, not added when the log already has one, and left out when there is no text.
TEST_F(ConvertLogFileTest, TextIsKeptApartFromTheHeaderBlock) {
  struct Case {
    std::vector<std::string> text;  // lines after the date line
    std::string body;               // what follows the header block
  };
  const Case cases[] = {
      {{"", "a"}, "\r\na\r\n"},         // the log's own empty line: nothing added
      {{"a", ""}, "\r\na\r\n\r\n"},     // text right after the date line
      {{" \b", "", "a"}, "\r\na\r\n"},  // an erased line does not count
      {{" \b", "a"}, "\r\na\r\n"},      //
      {{" \b"}, ""},                    // no text: nothing added
      {{}, ""},
  };
  // A second header and date end the first message, so its body is closed by the next message and
  // not by the end of the log. The second message has no text and must be its header block alone.
  for (const auto& c : cases) {
    std::vector<std::string> log{kHeader1, kDate};
    log.insert(log.end(), c.text.begin(), c.text.end());
    log.push_back(kHeader2);
    log.push_back(kDate);
    EXPECT_EQ(Written(Convert(CrLfLines(log))), 2);
    // Compared with kBlock1, not kHead1, so that the separating empty line is part of what each
    // case states.
    EXPECT_EQ(Message("00001.eml"), kBlock1 + c.body) << c.body;
    EXPECT_EQ(Message("00002.eml"), kBlock2);
  }
}

// Short numbers are padded to five digits: 123 gives the file 00123.eml, and the 120 after the
// date gives the reply 00120. "\#" in the prefix becomes the padded number, and a space is put
// between prefix and subject. The "X" after the 17 characters of the name does not reach the
// subject.
TEST_F(ConvertLogFileTest, ShortNumberingAndPrefix) {
  const std::string header = "123/120   ID00000003Short Author     XShort subject";
  EXPECT_EQ(Written(Convert(CrLfLines({header, kDate + "  120", "text"}), "Re\\#:")), 1);
  EXPECT_EQ(Message("00123.eml"), testing::ShiftJisHeaderBlock({.number = "00123",
                                                                .memberId = "ID00000003",
                                                                .name = "Short Author",
                                                                .subject = "Re00123: Short subject",
                                                                .reply = "00120"}) +
                                      "\r\ntext\r\n");
}

TEST_F(ConvertLogFileTest, RepeatedNumberKeepsEveryMessage) {
  std::filesystem::create_directory(out_);
  // Only numbers met in the current run count as repeats, so the first message takes the plain
  // name and writes over this file.
  WriteBytes(out_ / "00001.eml", "left by an earlier run");
  EXPECT_EQ(Written(Convert(
                CrLfLines({kHeader1, kDate, "a", kHeader1, kDate, "b", kHeader1, kDate, "c"}))),
            3);
  // "-" sorts before ".", which is why 00001-2.eml comes ahead of 00001.eml.
  EXPECT_EQ(FileNames(out_), (Names{"00001-2.eml", "00001-3.eml", "00001.eml"}));
  // A repeat keeps number, author and subject; only its message id gets the suffix, so mail
  // readers don't take it for a copy of the first.
  const auto repeat = [](const char* id) {
    return testing::ShiftJisHeaderBlock({.number = "00001",
                                         .memberId = "ID00000001",
                                         .name = "Author One",
                                         .subject = "Subject one",
                                         .messageId = id}) +
           "\r\n";
  };
  EXPECT_EQ(Message("00001.eml"), kHead1 + "a\r\n");
  EXPECT_EQ(Message("00001-2.eml"), repeat("00001-2") + "b\r\n");  // an id of its own
  EXPECT_EQ(Message("00001-3.eml"), repeat("00001-3") + "c\r\n");
}

TEST_F(ConvertLogFileTest, BadDateStopsTheRunWithEarlierFilesComplete) {
  // April has 30 days, so the text has the form of a date but names no real day.
  const std::string badDate = "(  8)  97/04/31 12:00";
  const ConversionResult result =
      Convert(CrLfLines({kHeader1, kDate, "a", "b", kHeader2, badDate, "c"}));
  ASSERT_TRUE(std::holds_alternative<BadDate>(result));
  const BadDate& bad = std::get<BadDate>(result);
  EXPECT_EQ(bad.dateText, "97/04/31 12:00");
  EXPECT_EQ(bad.messageNumber, "00002");
  EXPECT_EQ(bad.lineNumber, 6u);
  EXPECT_EQ(FileNames(out_), Names{"00001.eml"});
  EXPECT_EQ(Message("00001.eml"), kHead1 + "a\r\nb\r\n");
}

TEST_F(ConvertLogFileTest, IoFailuresKeepTheirReason) {
  const auto failure = [](const ConversionResult& result) {
    const auto* io = std::get_if<IoFailure>(&result);
    return io != nullptr ? std::string(FileActionText(io->action)) + " " + io->path.string() + " " +
                               std::to_string(io->error)
                         : std::string("no I/O failure");
  };
  // The log does not exist: the output folder has been created already.
  EXPECT_EQ(failure(ConvertLogFile({dir_ / "missing.log", {out_, ""}})),
            "cannot open " + (dir_ / "missing.log").string() + " " + std::to_string(kNoSuchFile));
  EXPECT_TRUE(std::filesystem::is_directory(out_));

  std::filesystem::remove_all(out_);
  // The output folder is a plain file: the first message file cannot be made.
  WriteBytes(out_, "a file");
  EXPECT_EQ(failure(Convert(CrLfLines({kHeader1, kDate, "a"}))),
            "cannot create " + (out_ / "00001.eml").string() + " " + std::to_string(kNotAFolder));
  EXPECT_EQ(ReadBytes(out_), "a file");

  // The output folder's parent is missing: only one level is created, and
  // the folder that cannot be made is named.
  EXPECT_EQ(
      failure(ConvertLogFile({log_, {dir_ / "no" / "such", ""}})),
      "cannot create " + (dir_ / "no" / "such").string() + " " + std::to_string(kNoSuchFolder));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no"));
}

#ifndef _WIN32  // re-encodes with glibc's iconv, which the Windows build has not
// The bundled sample as it may have survived: re-encoded (glibc iconv, as
// the tools of that time did) and with LF line ends.
std::string Reencoded(std::string_view bytes, const char* to) {
  iconv_t converter = iconv_open(to, "CP932");
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size(), outLeft = out.size();
  char* next = out.data();
  const std::size_t done = iconv(converter, &in, &inLeft, &next, &outLeft);
  iconv(converter, nullptr, nullptr, &next, &outLeft);
  iconv_close(converter);
  EXPECT_NE(done, static_cast<std::size_t>(-1)) << to;
  out.resize(out.size() - outLeft);
  return out;
}

std::string WithLineFeeds(std::string bytes) {
  std::string out;
  for (char c : bytes) {
    // Dropping the byte without decoding is possible because no multibyte character of the
    // encodings used here contains byte 13.
    if (c != '\r') out += c;
  }
  return out;
}

TEST_F(ConvertLogFileTest, SurvivingFormsOfTheSampleGiveTheSameFiles) {
  const std::filesystem::path expected = PELAVORO_TEST_DATA "/expected/forum/eml-shift_jis";
  const std::string sample = ReadBytes(PELAVORO_SAMPLE_LOG);
  struct Case {
    std::string bytes;
    InputEncoding encoding;
    bool lineFeeds;
  };
  const std::string utf8 = Reencoded(sample, "UTF-8");
  const Case cases[] = {
      {sample, InputEncoding::ShiftJis, false},
      {WithLineFeeds(sample), InputEncoding::ShiftJis, true},
      {utf8, InputEncoding::Utf8, false},
      {WithLineFeeds(utf8), InputEncoding::Utf8, true},
      {"\xEF\xBB\xBF" + WithLineFeeds(utf8), InputEncoding::Utf8, true},
      {Reencoded(sample, "EUC-JP-MS"), InputEncoding::EucJp, false},
      {WithLineFeeds(Reencoded(sample, "EUC-JP-MS")), InputEncoding::EucJp, true},
      {WithLineFeeds(Reencoded(sample, "ISO-2022-JP")), InputEncoding::Iso2022Jp, true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(out_);
    WriteBytes(log_, c.bytes);
    const ConversionResult result = ConvertLogFile({log_, {out_, "[\\#]"}});
    EXPECT_EQ(Written(result), 3);
    const InputForm found = std::get<MessagesWritten>(result).inputForm;
    EXPECT_EQ(found.encoding, c.encoding) << InputEncodingName(c.encoding);
    EXPECT_EQ(found.lineFeedEnds, c.lineFeeds) << InputEncodingName(c.encoding);
    ASSERT_EQ(FileNames(out_), FileNames(expected)) << InputEncodingName(c.encoding);
    for (const auto& name : FileNames(expected)) {
      EXPECT_EQ(Message(name), ReadBytes(expected / name))
          << InputEncodingName(c.encoding) << (c.lineFeeds ? " LF " : " CR LF ") << name;
    }
  }
}

#endif

TEST_F(ConvertLogFileTest, EnglishTextAndRandomBytesAreNoLogInAnyForm) {
  std::string random(64 * 1024, '\0');
  // A fixed seed makes the bytes the same in each run, so a failure can be repeated.
  std::uint64_t state = 20261214;
  for (char& byte : random) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    byte = static_cast<char>(state >> 56);
  }
  for (const std::string& log : {std::string("Just some notes.\nNothing else.\n"), random}) {
    EXPECT_TRUE(std::holds_alternative<NotALog>(Convert(log)));
  }
}

// A caller that asks is told of each message as it begins, and the files
// are the same as without.
TEST_F(ConvertLogFileTest, EachMessageIsToldAsItBegins) {
  ConversionRequest request{PELAVORO_SAMPLE_LOG, {out_, "[\\#]"}};
  int begun = 0;
  request.messageBegun = [&begun] { ++begun; };
  EXPECT_EQ(Written(ConvertLogFile(request)), 3);
  EXPECT_EQ(begun, 3);
  const std::filesystem::path expected = PELAVORO_TEST_DATA "/expected/forum/eml-shift_jis";
  for (const auto& name : FileNames(expected)) {
    EXPECT_EQ(Message(name), ReadBytes(expected / name)) << name;
  }
}

TEST_F(ConvertLogFileTest, BundledSampleMatchesExpectedFiles) {
  const std::filesystem::path expected = PELAVORO_TEST_DATA "/expected/forum/eml-shift_jis";
  EXPECT_EQ(Written(ConvertLogFile({PELAVORO_SAMPLE_LOG, {out_, "[\\#]"}})), 3);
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
  EXPECT_EQ(ReadBytes(dir / "out" / "00001.eml"), kHead1 + "a\r\n");

  WriteBytes(log, "no log\r\n");
  run = RunConverter(dir, {log, out});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ログファイルではないようです.\n");

  WriteBytes(log, CrLfLines({"intro", kHeader1, "(  8)  97/03/14 24:00"}));
  run = RunConverter(dir, {log, out});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "'97/03/14 24:00' は日付または時刻ではありません.\n"
            "pelavoro-convert: message 00001 at line 3 of the log has no real date\n");

  run = RunConverter(dir, {(dir / "missing").string(), out});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "I/O エラー.\nプログラムを終了します.\npelavoro-convert: cannot open " +
                         (dir / "missing").string() + ": " + ErrorText(kNoSuchFile) + "\n");

  const std::string usage =
      "usage: pelavoro-convert [--prefix TEMPLATE] [--encoding shift_jis|utf-8]\n"
      "                        [--format eml|mbox|maildir|html] [--log-id TEXT]\n"
      "                        [--input-encoding auto|shift_jis|euc-jp|utf-8|iso-2022-jp]\n"
      "                        LOG|FOLDER... OUTDIR\n"
      "(--format html writes pages to read in a browser, always in UTF-8: --encoding and "
      "--prefix are not used)\n";
  // Wrong usage: what is wrong, then the usage (each case in CliArguments).
  run = RunConverter(dir, {"--format=maildirs", "a", "b"});
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.err,
            "pelavoro-convert: --format takes eml|mbox|maildir|html, not \"maildirs\"\n" + usage);
  run = RunConverter(dir, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, usage);

  // A log found in another form is named on standard error.
  WriteBytes(log, kHeader1 + "\n" + kDate + "\na\n");
  run = RunConverter(dir, {log, out});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "pelavoro-convert: the log reads as Shift_JIS with LF line ends\n");
  run = RunConverter(dir, {"--input-encoding", "shift_jis", log, out});
  EXPECT_EQ(run.err, "");
  WriteBytes(log, CrLfLines({kHeader1, kDate, "a", kHeader2, kDate, "b"}));

  // Other forms say what they wrote and where.
  WriteBytes(log, CrLfLines({kHeader1, kDate, "a", kHeader2, kDate, "b"}));
#ifndef _WIN32  // Windows has no full device to write to
  // A message that cannot be written (a full device) is an I/O failure.
  const std::string command =
      std::string(PELAVORO_CONVERT) + " '" + log + "' '" + out + "' >/dev/full";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 3);
#endif

  // CR and LF in the prefix cannot add header lines.
  run = RunConverter(dir, {"--prefix", "x\r\nBcc: a@b", log, out});
  EXPECT_NE(ReadBytes(dir / "out" / "00001.eml").find("\r\nSubject: x  Bcc: a@b Subject one\r\n"),
            std::string::npos);

  run = RunConverter(dir, {"--format=mbox", "--encoding", "utf-8", log, out});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "2個のメッセージを mbox ファイル " + (dir / "out" / "in.mbox").string() +
                         " に書き出しました.\n");

  // Arguments reach the converter whole, whatever characters they hold.
  const std::filesystem::path japanese = dir.path() / PathFromUtf8("会議室 ログ");
  std::filesystem::create_directory(japanese);
  WriteBytes(japanese / PathFromUtf8("フォーラム.log"), CrLfLines({kHeader1, kDate, "a"}));
  const std::filesystem::path output = japanese / PathFromUtf8("出力") / "";  // ends in "\\" there
  run = RunConverter(dir, {"--prefix", "\"【\\#】\\",
                           PathText(japanese / PathFromUtf8("フォーラム.log")), PathText(output)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadBytes(output / "00001.eml")
                .find("\r\nSubject: \"\x81\x79"
                      "00001\x81\x7a\\ Subject one\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace pelavoro
