/*
 * Keeps the program's choices, last folder and recent logs in one initialisation file. Nothing is
 * cached: each load reads the file again and falls back to a default for what is missing, and each
 * save goes through the file's Write, whose SettingsWriteError passes on to the caller. Paths are
 * made whole before they are saved, then pass through StoredPath on the way in and
 * PathTextOfStored on the way out, so those two must stay inverses.
 */
#include "settings/Settings.h"

#include <cstdint>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include "file/FileHandle.h"
#include "file/PathText.h"
#include "platform/ProgramFile.h"
#include "platform/UserFolders.h"
#include "text/Utf8.h"

namespace pelavoro {
namespace {

// A path relative to the current folder made whole; one from the file
// system's root is kept as it is (on Windows one without a drive too).
std::filesystem::path WholePath(const std::filesystem::path& path) {
  if (path.has_root_directory()) return path;
  std::error_code error;
  // Symbolic links are not resolved, so a log is remembered under the path the person used. On an
  // error the relative path is kept.
  const std::filesystem::path whole = std::filesystem::absolute(path, error);
  return error ? path : whole;
}

// A path's text as the settings file holds it. The file is UTF-8 text; a
// Linux name that is not (an old CD's Shift_JIS) goes in as a file URL with
// its bytes percent-encoded, which no Windows path begins with, and comes
// back as the same bytes.
constexpr std::string_view kFileUrl = "file://";

std::string StoredPath(const std::string& pathText) {
  if (IsValidUtf8(pathText)) return pathText;
  std::string stored(kFileUrl);
  for (const char byte : pathText) {
    // Where char is signed, a byte such as 0x83 is negative; without this cast it would fail the
    // test below and index kHex wrongly.
    const auto value = static_cast<unsigned char>(byte);
    if (value >= 0x80 || byte == '%') {
      constexpr std::string_view kHex = "0123456789ABCDEF";
      stored += '%';
      stored += kHex[value >> 4];
      stored += kHex[value & 0x0F];
    } else {
      stored += byte;
    }
  }
  return stored;
}

// Text without the prefix is returned unchanged. After it, "%83" becomes one byte, and a "%" not
// followed by two hex digits is kept literally, so a file edited by hand still gives a path.
std::string PathTextOfStored(const std::string& stored) {
  if (!stored.starts_with(kFileUrl)) return stored;
  const auto hexValue = [](char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return -1;
  };
  std::string text;
  for (std::size_t at = kFileUrl.size(); at < stored.size(); ++at) {
    // Both digits must lie inside the text before either is read, and the second is looked at only
    // when the first is valid.
    const int high = at + 2 < stored.size() && stored[at] == '%' ? hexValue(stored[at + 1]) : -1;
    const int low = high >= 0 ? hexValue(stored[at + 2]) : -1;
    if (low >= 0) {
      text += static_cast<char>(high * 16 + low);
      at += 2;
    } else {
      text += stored[at];
    }
  }
  return text;
}

constexpr std::string_view kPrefixSection = "Subject Prefix";
constexpr std::string_view kPrefixKey = "Prefix";
constexpr std::string_view kEffectiveKey = "Effective";
constexpr std::string_view kInitialDirSection = "Initial Dir";
constexpr std::string_view kDirKey = "Dir";
constexpr std::string_view kOutputSection = "Output";
constexpr std::string_view kEncodingKey = "Encoding";
constexpr std::string_view kRecentSection = "Recent Logs";
constexpr std::string_view kFormatKey = "Format";
constexpr const char* kSettingsFileName = "Pelavoro.ini";

// The choice stored in the settings file, or `fallback` for a missing or
// unknown name.
template <typename Choice>
Choice Stored(std::span<const ChoiceNames<Choice>> table, const std::optional<std::string>& stored,
              Choice fallback) {
  if (!stored) return fallback;
  return ChoiceOfStoredName(table, *stored).value_or(fallback);
}

// The 99 lies above both bases, so a byte that is no digit fails the last test just as "a" (10)
// does in base 10.
int DigitValue(char byte, int base) {
  int value = 99;
  if (byte >= '0' && byte <= '9') value = byte - '0';
  if (byte >= 'a' && byte <= 'f') value = byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') value = byte - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

// A settings file already beside the program wins; otherwise the one under configHome is named,
// whether or not it exists. An error while looking counts as not found.
SettingsLocation FindSettingsFileIn(const std::filesystem::path& programFolder,
                                    const std::filesystem::path& configHome) {
  const std::filesystem::path beside = programFolder / kSettingsFileName;
  std::error_code ignored;
  if (std::filesystem::exists(beside, ignored)) return {beside, false};
  return {configHome / "Pelavoro" / kSettingsFileName, true};
}

SettingsLocation FindSettingsFile() {
  return FindSettingsFileIn(ProgramFilePath().parent_path(), ConfigHome());
}

// The separator stays on the folder: "/logs/a.log" gives "/logs/" and "/a.log" gives "/". A bare
// file name gives an empty text.
std::string FolderOfPath(std::string_view path) {
  const std::size_t slash = path.find_last_of(FolderSeparators());
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// True for a whole number other than 0, decimal or in hex after "$" or "0x", with leading spaces
// and one sign allowed. So "1", "-1" and "$1F" are true, while "0", "yes", "1x" and an empty text
// are false. The sign is skipped because it cannot change whether the number is 0.
bool ParseSwitch(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && value[i] == ' ') ++i;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
  int base = 10;
  if (i < value.size() && value[i] == '$') {
    base = 16;
    ++i;
  } else if (value.substr(i, 2) == "0x" || value.substr(i, 2) == "0X") {
    base = 16;
    i += 2;
  }
  // Nothing is left after the spaces, sign and base mark, as in "-" or "$".
  if (i == value.size()) return false;
  std::uint64_t number = 0;
  for (; i < value.size(); ++i) {
    const int digit = DigitValue(value[i], base);
    if (digit < 0) return false;
    number = number * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    // Checked after every digit, so number never exceeds 32 bits before the next multiplication
    // and the 64-bit arithmetic cannot wrap.
    if (number > 0xFFFFFFFFu) return false;  // not a whole number the file can hold
  }
  return number != 0;
}

std::string Settings::LoadInitialDir() const {
  return PathTextOfStored(file_.Read(kInitialDirSection, kDirKey).value_or(""));
}

std::filesystem::path Settings::LoadInitialFolder() const {
  std::string folder = LoadInitialDir();
  // Drops the separator SaveInitialDir leaves at the end: "/home/a/" becomes "/home/a". A lone "/"
  // stays, as does "C:\", since without its separator it would mean the current folder of that
  // drive. The size test comes first because the last one reads the byte before the end.
  if (folder.size() > 1 && folder.back() != ':' &&
      FolderSeparators().find(folder.back()) != std::string::npos &&
      folder[folder.size() - 2] != ':') {
    folder.pop_back();
  }
  return PathFromUtf8(folder);
}

void Settings::SaveInitialDir(const std::filesystem::path& logPath) const {
  // A log named relative to the folder the program started in is
  // remembered by its whole folder: the open dialog starts elsewhere.
  const std::string folder = FolderOfPath(PathText(WholePath(logPath)));
  // A folder whose name holds a line break cannot be stored; it is simply
  // not remembered.
  if (folder.find_first_of("\r\n") != std::string::npos) return;
  // StoredPath does not encode line breaks, and Write throws on them, hence the return above.
  file_.Write(kInitialDirSection, kDirKey, StoredPath(folder));
}

PrefixSettings Settings::LoadPrefixSettings() const {
  PrefixSettings settings;
  // The default stands in only for a missing key; a prefix stored as empty stays empty. A missing
  // switch reads as off.
  settings.prefixTemplate =
      file_.Read(kPrefixSection, kPrefixKey).value_or(std::string(kDefaultPrefixTemplate));
  settings.effective = ParseSwitch(file_.Read(kPrefixSection, kEffectiveKey).value_or(""));
  return settings;
}

void Settings::SavePrefixSettings(std::string_view prefixTemplate, bool effective) const {
  file_.Write(kPrefixSection, kPrefixKey, prefixTemplate);
  file_.Write(kPrefixSection, kEffectiveKey, effective ? "1" : "0");
}

std::vector<std::string> Settings::LoadRecentLogs() const {
  std::vector<std::string> keys;
  for (std::size_t i = 1; i <= kRecentLogCount; ++i) keys.push_back("File" + std::to_string(i));
  std::vector<std::string> logs;
  // Empty slots are skipped, so the list has no gaps and may be shorter than kRecentLogCount.
  for (std::optional<std::string>& log : file_.Read(kRecentSection, keys)) {
    if (log && !log->empty()) logs.push_back(PathTextOfStored(*log));
  }
  return logs;
}

void Settings::SaveRecentLog(const std::filesystem::path& logPath) const {
  SaveRecentLogs({logPath});
}

// Each log moves to the front in turn, so the last one converted ends up first: with A, B stored,
// converting B then C gives C, B, A. Erasing before inserting keeps a log from appearing twice.
// The list may outgrow kRecentLogCount here; WriteRecentLogs cuts it.
void Settings::SaveRecentLogs(const std::vector<std::filesystem::path>& converted) const {
  if (converted.empty()) return;
  std::vector<std::string> logs = LoadRecentLogs();
  for (const std::filesystem::path& log : converted) {
    const std::string newest = PathText(WholePath(log));
    if (newest.find_first_of("\r\n") != std::string::npos) continue;  // cannot be stored
    std::erase(logs, newest);
    logs.insert(logs.begin(), newest);
  }
  WriteRecentLogs(logs);
}

void Settings::ForgetRecentLog(const std::filesystem::path& logPath) const {
  std::vector<std::string> logs = LoadRecentLogs();
  // The path is made whole as it was when saved, or the texts would not match. If the log is not
  // listed, the file is not written.
  if (std::erase(logs, PathText(WholePath(logPath))) == 0) return;
  WriteRecentLogs(logs);
}

// Writes every slot, with an empty value for the unused ones; otherwise a shortened list would
// leave its old last entry in the file. All slots go in one write, so the list on disk is never
// half updated.
void Settings::WriteRecentLogs(const std::vector<std::string>& logs) const {
  std::vector<std::pair<std::string, std::string>> values;
  for (std::size_t i = 0; i < kRecentLogCount; ++i) {
    values.emplace_back("File" + std::to_string(i + 1), i < logs.size() ? StoredPath(logs[i]) : "");
  }
  file_.Write(kRecentSection, values);
}

// A name that is not in the table counts as missing, giving Shift_JIS .eml files.
OutputSettings Settings::LoadOutputSettings() const {
  OutputSettings output;
  output.encoding = Stored<MailEncoding>(kMailEncodings, file_.Read(kOutputSection, kEncodingKey),
                                         MailEncoding::ShiftJis);
  output.format =
      Stored<MailFormat>(kMailFormats, file_.Read(kOutputSection, kFormatKey), MailFormat::Eml);
  return output;
}

void Settings::SaveOutputSettings(const OutputSettings& output) const {
  file_.Write(kOutputSection, kEncodingKey,
              NamesOf<MailEncoding>(kMailEncodings, output.encoding).stored);
  file_.Write(kOutputSection, kFormatKey, NamesOf<MailFormat>(kMailFormats, output.format).stored);
}

}  // namespace pelavoro
