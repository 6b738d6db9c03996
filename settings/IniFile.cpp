#include "settings/IniFile.h"

#include <vector>

#include "file/FileHandle.h"
#include "file/PathText.h"
#include "text/CodePage.h"
#include "text/Utf8.h"

namespace pelavoro {
namespace {

bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char AsciiLower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The file's lines without their ends; CR LF and a lone LF both end a line.
std::vector<std::string_view> SplitLines(std::string_view contents) {
  std::vector<std::string_view> lines;
  while (!contents.empty()) {
    const std::size_t end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    contents.remove_prefix(end + 1);
  }
  return lines;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(1, close - 1));
}

// The key of a "key=value" line; comment lines have none.
std::optional<std::string_view> KeyName(std::string_view line) {
  const std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(0, equals));
}

// Where a key sits in the file, as line indexes.
struct KeyPlace {
  std::optional<std::size_t> section;  // the "[section]" line
  std::optional<std::size_t> key;      // the "key=value" line
  std::size_t sectionEnd = 0;          // one past the section's last non-blank line
};

KeyPlace FindKey(const std::vector<std::string_view>& lines, std::string_view section,
                 std::string_view key) {
  KeyPlace place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto name = SectionName(lines[i])) {
      if (place.section) break;  // only the first section of that name counts
      if (EqualIgnoringAsciiCase(*name, section)) {
        place.section = i;
        place.sectionEnd = i + 1;
      }
      continue;
    }
    if (!place.section) continue;
    if (!TrimBlanks(lines[i]).empty()) place.sectionEnd = i + 1;
    const auto name = KeyName(lines[i]);
    if (!place.key && name && EqualIgnoringAsciiCase(*name, key)) place.key = i;
  }
  return place;
}

// The whole file; nullopt when it cannot be read, with `missing` telling
// whether that is because there is no such file.
// Largest settings file read; anything larger is no settings file of ours.
constexpr std::size_t kMaxSettingsFileSize = 1024 * 1024;

// The file's bytes when it is a plain file of at most 1 MB. A FIFO, a device
// or a folder gives nullopt at once (opened without waiting for a writer).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, bool& missing,
                                         int& error) {
  error = 0;
  const FileHandle file = OpenForReading(path, error, false);
  missing = IsNotFound(error);
  if (!file.IsOpen()) return std::nullopt;
  const std::optional<FileStatus> status = StatusOf(file);
  if (!status || !status->plain || status->size > kMaxSettingsFileSize) return std::nullopt;
  std::string contents;
  char chunk[8192];
  for (std::size_t got = 1; got > 0;) {
    if (ReadSome(file, chunk, sizeof chunk, got) != 0) return std::nullopt;
    contents.append(chunk, got);
    if (contents.size() > kMaxSettingsFileSize) return std::nullopt;  // grew while read
  }
  return contents;
}

// Where a write goes: the file a symlink points to, so that the link stays.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  return error ? path : target;
}

// `value` as the file holds it: in quotes when the reader would otherwise
// take something off (blanks at either end, or a pair of enclosing quotes of
// its own), so that every value reads back as it was written.
std::string StoredValue(std::string_view value) {
  const bool blankAtAnEnd = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
  const bool quotedItself = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                            value.back() == value.front();
  if (!blankAtAnEnd && !quotedItself) return std::string(value);
  return "\"" + std::string(value) + "\"";
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view contents, std::string_view section,
                                        std::string_view key) {
  const std::vector<std::string_view> lines = SplitLines(contents);
  const KeyPlace place = FindKey(lines, section, key);
  if (!place.key) return std::nullopt;
  const std::string_view line = lines[*place.key];
  std::string_view value = TrimBlanks(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value.substr(0, kMaxIniValueLength));
}

std::string WithIniValue(std::string_view contents, std::string_view section, std::string_view key,
                         std::string_view value) {
  const std::vector<std::string_view> lines = SplitLines(contents);
  const KeyPlace place = FindKey(lines, section, key);
  const std::string stored = StoredValue(value);
  const std::string keyLine = std::string(key) + "=" + stored;
  std::string updated;
  updated.reserve(contents.size() + keyLine.size() + section.size() + 8);
  const auto append = [&updated](std::string_view line) {
    updated += line;
    updated += "\r\n";
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (place.key && i == *place.key) {
      // Keep the key as it is spelt in the file; only the value changes.
      append(std::string(lines[i].substr(0, lines[i].find('='))) + "=" + stored);
      continue;
    }
    if (place.section && !place.key && i == place.sectionEnd) append(keyLine);
    append(lines[i]);
  }
  if (place.section && !place.key && place.sectionEnd == lines.size()) append(keyLine);
  if (!place.section) {
    append("[" + std::string(section) + "]");
    append(keyLine);
  }
  return updated;
}

SettingsWriteError::SettingsWriteError(const std::filesystem::path& path, std::string reason)
    : std::runtime_error(ShownPathText(path) + " に書き込めません"), reason_(std::move(reason)) {}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
  return Read(section, std::vector<std::string>{std::string(key)}).front();
}

std::vector<std::optional<std::string>> IniFile::Read(std::string_view section,
                                                      const std::vector<std::string>& keys) const {
  std::vector<std::optional<std::string>> values(keys.size());
  // Reading never fails: whatever goes wrong gives the defaults.
  try {
    bool missing = false;
    int error = 0;
    const std::optional<std::string> contents = ReadWholeFile(path_, missing, error);
    if (!contents) return values;
    // One encoding per file: UTF-8 when the whole file is, else code page
    // 932, as the Windows program wrote it.
    const bool cp932 = !IsValidUtf8(*contents);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      values[i] = FindIniValue(*contents, section, keys[i]);
      if (values[i] && cp932) values[i] = Cp932ToUtf8(*values[i]);
    }
  } catch (const std::exception&) {
    values.assign(keys.size(), std::nullopt);
  }
  return values;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) const {
  Write(section, {{std::string(key), std::string(value)}});
}

void IniFile::Write(std::string_view section,
                    const std::vector<std::pair<std::string, std::string>>& values) const {
  // A line break in a value would write lines of its own into the file.
  for (const auto& [key, value] : values) {
    if (value.find_first_of("\r\n") != std::string::npos) {
      throw SettingsWriteError(path_, "値 " + key + " に改行があります");
    }
  }
  const std::filesystem::path target = WriteTarget(path_);
  // A file that exists but cannot be read is not replaced: its other
  // settings would be lost.
  bool missing = false;
  int error = 0;
  const std::optional<std::string> contents = ReadWholeFile(target, missing, error);
  if (!contents && !missing) {
    throw SettingsWriteError(path_, error != 0 ? "読めません: " + ErrorText(error)
                                               : "1 MB までのふつうのファイルではありません");
  }
  // A file nobody may write is left as it is, as the person made it so.
  if (contents && IsReadOnlyFile(target)) {
    throw SettingsWriteError(path_, "読み取り専用のファイルです");
  }
  // The file keeps its one encoding: a code page 932 file (a Windows
  // user's, copied over) stays so while the values fit it; otherwise, and
  // for a new file, UTF-8.
  std::string updated = contents.value_or("");
  bool cp932 = contents && !IsValidUtf8(*contents);
  for (const auto& [key, value] : values) {
    if (cp932 && Cp932ToUtf8(Utf8ToCp932(value)) != value) {
      updated = Cp932ToUtf8(updated);
      cp932 = false;
    }
    updated = WithIniValue(updated, section, key, cp932 ? Utf8ToCp932(value) : value);
  }

  if (missing && makeFolder_ && target.has_parent_path()) {
    std::error_code ignored;
    std::filesystem::create_directories(target.parent_path(), ignored);
  }
  if (const int refused = ReplaceFileContents(target, updated); refused != 0) {
    throw SettingsWriteError(path_, ErrorText(refused));
  }
}

}  // namespace pelavoro
