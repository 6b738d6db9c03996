// A whole conversion of any log with any prefix, through real files in a
// temporary folder. Properties: the run writes files and reports their
// count, or reports that the file is no log with no file written, or stops on
// a date that is no date; every message file holds a whole header block.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "conversion/ConvertLogFile.h"

namespace {

const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pelavoro-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    return std::filesystem::path(pattern);
  }();
  return folder;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t prefixLength = std::min<std::size_t>(data[0] % 8, size - 1);
  // The prefix is typed on one line by the person, never CR or LF.
  std::string prefix(reinterpret_cast<const char*>(data) + 1, prefixLength);
  for (char& c : prefix) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  const std::string_view log(reinterpret_cast<const char*>(data) + 1 + prefixLength,
                             size - 1 - prefixLength);

  const auto logPath = WorkFolder() / "forum.log";
  const auto output = WorkFolder() / "~EML";
  std::filesystem::remove_all(output);
  {
    std::ofstream out(logPath, std::ios::binary | std::ios::trunc);
    out.write(log.data(), static_cast<std::streamsize>(log.size()));
  }

  const pelavoro::ConversionResult result = pelavoro::ConvertLogFile({logPath, output, prefix});
  FUZZ_CHECK(std::filesystem::is_directory(output));
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(output)) {
    ++files;
    const std::string message = ReadAll(entry.path());
    FUZZ_CHECK(message.starts_with("From: "));
    FUZZ_CHECK(message.find("\r\nContent-Transfer-Encoding: 8bit\r\n") != std::string::npos);
    // Header lines come from the log but never split: each header ends in CR LF.
    const std::size_t block = message.find("\r\nContent-Transfer-Encoding: 8bit\r\n");
    for (std::size_t i = 0; i < block; ++i) {
      if (message[i] == '\n') FUZZ_CHECK(i > 0 && message[i - 1] == '\r');
    }
  }
  // Nothing here can fail to be read or written.
  FUZZ_CHECK(!std::holds_alternative<pelavoro::IoFailure>(result));
  if (const auto* written = std::get_if<pelavoro::MessagesWritten>(&result)) {
    FUZZ_CHECK(files > 0 && written->count == files && written->folder == output);
  } else if (const auto* bad = std::get_if<pelavoro::BadDate>(&result)) {
    FUZZ_CHECK(bad->dateText.size() == 14 && bad->lineNumber >= 2);
  } else {
    FUZZ_CHECK(files == 0);
  }

  // Lines longer than the held length are copied in pieces: the files must
  // be the same as when every line is held whole.
  const auto pieces = WorkFolder() / "pieces";
  std::filesystem::remove_all(pieces);
  pelavoro::ConversionRequest inPieces{logPath, pieces, prefix};
  inPieces.heldLineLength = 0;  // as short as the run allows
  const pelavoro::ConversionResult piecewise = pelavoro::ConvertLogFile(inPieces);
  FUZZ_CHECK(piecewise.index() == result.index());
  for (const auto& entry : std::filesystem::directory_iterator(output)) {
    FUZZ_CHECK(ReadAll(entry.path()) == ReadAll(pieces / entry.path().filename()));
  }
  return 0;
}
