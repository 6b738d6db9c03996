// Initialisation files ("[Section]" lines and "key=value" lines), read and
// written on bytes. Sections and keys are found whatever their order and
// ASCII case; a write changes one value and leaves every other line as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelavoro {

// Longest value a read gives back; a longer stored value is cut.
inline constexpr std::size_t kMaxIniValueLength = 2047;

// The value of the first `key` in the first `section` of `contents`, with
// blanks around it and one pair of matching enclosing quotes removed; nullopt
// when the section or the key is missing.
std::optional<std::string> FindIniValue(std::string_view contents, std::string_view section,
                                        std::string_view key);

// `contents` with `key` of `section` set to `value`: an existing value is
// replaced in place, a missing key or section is added. Lines end in CR LF.
// A value with blanks at an end, or in enclosing quotes of its own, is
// written in quotes, so that FindIniValue gives it back as it was.
std::string WithIniValue(std::string_view contents, std::string_view section, std::string_view key,
                         std::string_view value);

// A write to the settings file that the system refused. what() is the
// message the person reads: "<path> に書き込めません"; Reason() says why,
// for the box's details.
class SettingsWriteError : public std::runtime_error {
 public:
  SettingsWriteError(const std::filesystem::path& path, std::string reason);
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// One initialisation file on disk; each call opens and releases it. Values
// are UTF-8; the file holds them in one encoding, UTF-8 or (a file the
// Windows program wrote) code page 932.
class IniFile {
 public:
  // `makeFolder`: the file's folder is made by the first write when missing.
  explicit IniFile(std::filesystem::path path, bool makeFolder = false)
      : path_(std::move(path)), makeFolder_(makeFolder) {}

  // A missing or unreadable file reads as empty: reading never fails.
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  // Several keys of one section from one reading of the file.
  std::vector<std::optional<std::string>> Read(std::string_view section,
                                               const std::vector<std::string>& keys) const;
  // Writes a new file beside the old one and renames it into place, so that
  // a failure leaves the old file whole. Throws SettingsWriteError.
  void Write(std::string_view section, std::string_view key, std::string_view value) const;
  // Several values of one section in one write.
  void Write(std::string_view section,
             const std::vector<std::pair<std::string, std::string>>& values) const;

 private:
  std::filesystem::path path_;
  bool makeFolder_ = false;
};

}  // namespace pelavoro
