// The two things the program remembers between runs, in "Pelavoro.ini"
// beside the program: the subject prefix with its switch, and the folder of
// the log chosen last.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "options/ConversionOptions.h"
#include "settings/IniFile.h"

namespace pelavoro {

// The template a new installation starts with: "[" message number "]".
inline constexpr std::string_view kDefaultPrefixTemplate = "[\\#]";

// How conversions write their messages; missing or unknown values give the
// classic form.
struct OutputSettings {
  MailEncoding encoding = MailEncoding::ShiftJis;
  MailFormat format = MailFormat::Eml;
};

struct PrefixSettings {
  std::string prefixTemplate;  // UTF-8, as typed
  bool effective = false;
};

// How many of the logs converted last the File menu offers.
inline constexpr std::size_t kRecentLogCount = 4;

// Where the settings file is.
struct SettingsLocation {
  std::filesystem::path file;
  bool ownFolder = false;  // a folder of its own, made by the first write
};

// "Pelavoro.ini" beside the running program when one stands there (portable
// use), else $XDG_CONFIG_HOME/Pelavoro/Pelavoro.ini.
SettingsLocation FindSettingsFile();

// The same choice for a given program folder and configuration folder.
SettingsLocation FindSettingsFileIn(const std::filesystem::path& programFolder,
                                    const std::filesystem::path& configHome);

// Everything of `path` up to and including its last "/", or empty.
std::string FolderOfPath(std::string_view path);

// A switch value as a whole number, decimal or hexadecimal ("0x", "0X" or
// "$"), with blanks and a sign in front; on when not 0, off when no number.
bool ParseSwitch(std::string_view value);

// Reads and writes the settings in one settings file; every call opens and
// releases the file, so a value written is seen by the next read.
class Settings {
 public:
  explicit Settings(std::filesystem::path file) : file_(std::move(file)) {}
  explicit Settings(const SettingsLocation& location) : file_(location.file, location.ownFolder) {}

  std::string LoadInitialDir() const;
  // The folder the open dialog starts in: the remembered one without its
  // final separator, unless that follows a drive's ":" ("C:\\").
  std::filesystem::path LoadInitialFolder() const;
  // Remembers the folder of the chosen log. Throws SettingsWriteError.
  void SaveInitialDir(const std::filesystem::path& logPath) const;
  PrefixSettings LoadPrefixSettings() const;
  // Writes "Prefix", then "Effective"; a failed first write stops there.
  // Throws SettingsWriteError.
  void SavePrefixSettings(std::string_view prefixTemplate, bool effective) const;
  // The logs converted last, newest first (at most kRecentLogCount).
  std::vector<std::string> LoadRecentLogs() const;
  // Puts `logPath` first among them (once). Throws SettingsWriteError.
  void SaveRecentLog(const std::filesystem::path& logPath) const;
  // Puts the logs of one run first, in the order they converted: the last
  // of them comes first. Throws SettingsWriteError.
  void SaveRecentLogs(const std::vector<std::filesystem::path>& converted) const;
  // Takes `logPath` off them (a log that is gone). Throws SettingsWriteError.
  void ForgetRecentLog(const std::filesystem::path& logPath) const;

  OutputSettings LoadOutputSettings() const;
  // Writes "Encoding", then "Format". Throws SettingsWriteError.
  void SaveOutputSettings(const OutputSettings& output) const;

 private:
  void WriteRecentLogs(const std::vector<std::string>& logs) const;

  IniFile file_;
};

}  // namespace pelavoro
