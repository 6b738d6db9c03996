#include "conversion/ConvertLogFile.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "conversion/Failures.h"
#include "conversion/LineRecognition.h"
#include "conversion/LogReader.h"
#include "conversion/MessageFile.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

// A space followed by a backspace: an erased line left in the log by the
// terminal software, never copied.
constexpr std::string_view kErasedLine = " \b";

// File names of the run's messages. A number seen again in the same run gets
// "-2", "-3", ... so that no message of the log is overwritten.
class MessageFileNames {
 public:
  MessageFileNames() : uses_(100000, 0) {}

  std::string Next(std::string_view number) {
    std::size_t index = 0;
    for (char digit : number) index = index * 10 + static_cast<std::size_t>(digit - '0');
    const std::uint32_t use = ++uses_[index];
    std::string name(number);
    if (use > 1) name += "-" + DecimalText(use);
    return name + ".eml";
  }

 private:
  std::vector<std::uint32_t> uses_;
};

// The run proper; returns the number of message files written.
std::size_t SplitLog(const std::filesystem::path& logPath,
                     const std::filesystem::path& outputFolder, std::string_view prefix) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(outputFolder, ignored)) {
    // A folder that cannot be made shows up as the first file failing to open.
    std::filesystem::create_directory(outputFolder, ignored);
  }

  FileByteSource source(logPath);
  LogReader reader(source);
  std::string_view line;
  bool shortNumbering = false;

  // Everything before the first header line is skipped.
  do {
    line = reader.ReadLine();
  } while (!IsHeaderLine(line, shortNumbering) && !reader.AtEnd());
  if (reader.AtEnd()) return 0;

  const int currentYear = CurrentLocalYear();
  const OutputFolder folder(outputFolder);
  MessageFileNames fileNames;
  MessageWriter writer;
  std::size_t count = 0;
  std::string savedHeader;
  std::string rewritten;  // a short-numbered header or date line in the long layout
  // Text before the first message file has no message to go to.
  const auto writeText = [&writer](std::string_view text) {
    if (writer.IsOpen()) writer.WriteLine(text);
  };

  bool useFoundHeader = true;
  while (!reader.AtEnd()) {
    if (!useFoundHeader && writer.IsOpen()) {
      // Most of a log is message text that is copied unchanged: take it in
      // runs rather than line by line.
      const std::string_view plain = reader.TakePlainLines();
      if (!plain.empty()) {
        writer.Write(plain);
        continue;
      }
    }
    if (!useFoundHeader) line = reader.ReadLine();
    useFoundHeader = false;

    if (IsHeaderLine(line, shortNumbering)) {
      if (shortNumbering) {
        rewritten = NormalizeShortHeader(line);
        line = rewritten;
      }
      MessageValues values;
      values.header = CutHeaderValues(line);
      savedHeader.assign(line);
      line = reader.ReadLine();
      if (IsDateLine(line)) {
        if (shortNumbering) {
          rewritten = WidenDateLine(line);
          line = rewritten;
        }
        // The date comes first, so a bad date stops the run before its file.
        values.formattedDate = ConvertLogDate(DateText(line), currentYear);
        values.replyNumber = ReplyNumber(line);
        if (writer.IsOpen()) writer.Close();
        writer.Open(folder, fileNames.Next(values.header.number));
        ++count;
        writer.Write(HeaderBlock(values, prefix));
        // The date line itself is never copied.
        continue;
      }
      // A header line without its date line is ordinary text, and so is the
      // line after it, which is not tested as a header line again.
      writeText(savedHeader);
    }
    if (line != kErasedLine) writeText(line);
  }
  if (writer.IsOpen()) writer.Close();
  return count;
}

}  // namespace

ConversionOutcome ConvertLogFile(const std::filesystem::path& logPath,
                                 const std::filesystem::path& outputFolder, std::string_view prefix,
                                 ConversionOwner& owner) {
  std::size_t count = 0;
  try {
    count = SplitLog(logPath, outputFolder, prefix);
  } catch (const IoFailure&) {
    owner.ShowMessage(kIoFailureMessage);
    owner.EndProgram();
    return ConversionOutcome::IoFailure;
  }
  if (count == 0) {
    owner.ShowMessage(kNotALogMessage);
    return ConversionOutcome::NotALog;
  }
  owner.ShowMessage(DecimalText(static_cast<std::int64_t>(count)) +
                    std::string(kFilesWrittenMessage));
  owner.OpenFolder(outputFolder);
  return ConversionOutcome::FilesWritten;
}

}  // namespace pelavoro
