// The reader and the line tests on any bytes. Properties: the lines are the
// input up to the first byte 26 split by the line-end rules of a log (checked
// against a plain reference split), also when runs of plain lines are taken
// whole; every line is whole whatever the buffer size; a short header
// normalised is a long header.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "log/LogReader.h"
#include "messages/LineRecognition.h"
#include "tests/support/ShortReadSource.h"

namespace {

std::vector<std::string> ReferenceSplit(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      lines.push_back(line);
      line.clear();
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += bytes[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The log's bytes from whole reads, or from short ones when the control byte
// says so.
std::unique_ptr<pelavoro::ByteSource> SourceFor(std::string_view bytes, std::uint8_t control) {
  if (control & 0x80)
    return std::make_unique<pelavoro::testing::ShortReadSource>(bytes, 1 + (control & 0x07));
  return std::make_unique<pelavoro::MemoryByteSource>(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (size < 2) return 0;
  const std::size_t bufferSize = 1 + data[0] % 64;
  const std::uint8_t control = data[1];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  const auto source = SourceFor(bytes, control);
  pelavoro::LogReader reader(*source, bufferSize);
  std::vector<std::string> lines;
  bool atEnd = reader.AtEnd();
  while (!atEnd) {
    const std::string_view line = reader.ReadLine();
    atEnd = reader.AtEnd();  // the line must survive the look-ahead
    lines.emplace_back(line);

    bool shortNumbering = false;
    if (pelavoro::IsHeaderLine(line, shortNumbering)) {
      const std::string longHeader =
          shortNumbering ? pelavoro::NormalizeShortHeader(line) : std::string(line);
      bool stillShort = true;
      FUZZ_CHECK(pelavoro::IsHeaderLine(longHeader, stillShort) && !stillShort);
      FUZZ_CHECK(pelavoro::CutHeaderValues(longHeader).number.size() == 5);
    }
    if (pelavoro::IsDateLine(line)) {
      FUZZ_CHECK(pelavoro::DateText(pelavoro::WidenDateLine(line)) == pelavoro::DateText(line));
      const std::string reply = pelavoro::ReplyNumber(pelavoro::WidenDateLine(line));
      FUZZ_CHECK(reply.empty() || reply.size() == 5);
    }
  }
  FUZZ_CHECK(reader.ReadLine().empty());  // reading at the end gives empty lines
  const std::vector<std::string> reference = ReferenceSplit(bytes);
  FUZZ_CHECK(lines == reference);

  // Runs of plain lines taken whole give the same lines, none of which could
  // start a message or is an erased line.
  const auto again = SourceFor(bytes, control);
  pelavoro::LogReader runs(*again, bufferSize);
  std::vector<std::string> taken;
  while (!runs.AtEnd()) {
    std::string_view plain = runs.TakePlainLines();
    if (plain.empty()) {
      taken.emplace_back(runs.ReadLine());
      continue;
    }
    while (!plain.empty()) {
      const std::size_t end = plain.find('\r');
      FUZZ_CHECK(end != std::string_view::npos && end + 1 < plain.size() && plain[end + 1] == '\n');
      const std::string_view line = plain.substr(0, end);
      FUZZ_CHECK(line != " \b" && !(line.size() > 0 && line[0] >= '0' && line[0] <= '9'));
      taken.emplace_back(line);
      plain.remove_prefix(end + 2);
    }
  }
  FUZZ_CHECK(taken == reference);
  return 0;
}
