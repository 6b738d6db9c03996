// A whole conversion of any log with any prefix, read in any input encoding,
// through real files in a temporary folder. Properties: the run writes files
// and reports their count, or reports that the file is no log with no file
// written, or stops on a date that is no date; every message file holds a
// whole header block; and the same log in any output encoding and form gives
// the same outcome, with every message found in the output as a mail reader
// counts them (an mbox split at its "From " lines, a Maildir's files).

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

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

// The files of `folder`, none when there is no such folder.
std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> paths;
  if (!std::filesystem::is_directory(folder)) return paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    paths.push_back(entry.path());
  return paths;
}

std::size_t FilesIn(const std::filesystem::path& folder) {
  if (!std::filesystem::is_directory(folder)) return 0;
  const std::filesystem::directory_iterator files(folder);
  return static_cast<std::size_t>(std::distance(begin(files), end(files)));
}

// Messages as a reader finds them in the output of `request`.
std::size_t MessagesFound(const pelavoro::ConversionRequest& request) {
  switch (request.output.format) {
    case pelavoro::MailFormat::Eml:
      return FilesIn(request.output.folder);
    case pelavoro::MailFormat::Maildir:
      FUZZ_CHECK(FilesIn(request.output.folder / "tmp") == 0);
      return FilesIn(request.output.folder / "cur");
    case pelavoro::MailFormat::Mbox: {
      const std::string mbox = ReadAll(request.output.folder / "forum.mbox");
      std::size_t count = mbox.starts_with("From ") ? 1 : 0;
      for (std::size_t at = mbox.find("\nFrom "); at != std::string::npos;
           at = mbox.find("\nFrom ", at + 1)) {
        ++count;
      }
      return count;
    }
    case pelavoro::MailFormat::Html: {
      // Every message stands once in the pages, as an article of its own.
      std::size_t count = 0;
      if (!std::filesystem::is_directory(request.output.folder)) return 0;
      for (const auto& entry :
           std::filesystem::recursive_directory_iterator(request.output.folder)) {
        if (entry.path().extension() != ".html") continue;
        const std::string page = ReadAll(entry.path());
        for (std::size_t at = page.find("<article id=\"m"); at != std::string::npos;
             at = page.find("<article id=\"m", at + 1)) {
          ++count;
        }
      }
      return count;
    }
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t prefixLength = std::min<std::size_t>(data[0] % 8, size - 1);
  // The other bits of the first byte choose the input encoding and the form
  // of the second run.
  const unsigned choice = data[0] >> 3;
  constexpr pelavoro::InputEncoding kInputs[] = {
      pelavoro::InputEncoding::Auto, pelavoro::InputEncoding::ShiftJis,
      pelavoro::InputEncoding::EucJp, pelavoro::InputEncoding::Utf8,
      pelavoro::InputEncoding::Iso2022Jp};
  const pelavoro::InputEncoding input = kInputs[(choice / 6) % 5];
  const pelavoro::MailEncoding encoding =
      (choice & 1) != 0 ? pelavoro::MailEncoding::Utf8 : pelavoro::MailEncoding::ShiftJis;
  constexpr pelavoro::MailFormat kFormats[] = {
      pelavoro::MailFormat::Eml, pelavoro::MailFormat::Mbox, pelavoro::MailFormat::Maildir,
      pelavoro::MailFormat::Html};
  const pelavoro::MailFormat format = kFormats[(choice >> 1) % 4];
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

  const pelavoro::ConversionResult result = pelavoro::ConvertLogFile(
      {.logPath = logPath, .output = {.folder = output, .prefix = prefix}, .inputEncoding = input});
  // The folder is made first and stays, whatever the log holds.
  FUZZ_CHECK(std::filesystem::is_directory(output));
  const std::vector<std::filesystem::path> messageFiles = FilesOf(output);
  const std::size_t files = messageFiles.size();
  for (const auto& path : messageFiles) {
    const std::string message = ReadAll(path);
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
  pelavoro::ConversionRequest inPieces{
      .logPath = logPath, .output = {.folder = pieces, .prefix = prefix}, .inputEncoding = input};
  inPieces.heldLineLength = 0;  // as short as the run allows
  const pelavoro::ConversionResult piecewise = pelavoro::ConvertLogFile(inPieces);
  FUZZ_CHECK(piecewise.index() == result.index());
  for (const auto& path : messageFiles) {
    FUZZ_CHECK(ReadAll(path) == ReadAll(pieces / path.filename()));
  }

  // The same messages in the other form, lines in pieces or whole.
  const auto other = WorkFolder() / "other";
  std::filesystem::remove_all(other);
  pelavoro::ConversionRequest otherForm{
      .logPath = logPath,
      .output = {.folder = other, .prefix = prefix, .encoding = encoding, .format = format},
      .inputEncoding = input};
  if ((choice & 0x10) != 0) otherForm.heldLineLength = 0;
  const pelavoro::ConversionResult otherResult = pelavoro::ConvertLogFile(otherForm);
  FUZZ_CHECK(otherResult.index() == result.index());
  if (std::holds_alternative<pelavoro::MessagesWritten>(result) ||
      std::holds_alternative<pelavoro::BadDate>(result)) {
    FUZZ_CHECK(MessagesFound(otherForm) == files);
  }
  return 0;
}
