// The settings reader and writer on any file. Properties: reading never
// fails; after a write the key reads back as written, and every other key
// reads as before.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

namespace {

constexpr std::string_view kSections[] = {"Subject Prefix", "Initial Dir", "Other"};
// "Prefix" and "prefix" differ in case alone, so a write under one spelling is also looked up
// under the other.
constexpr std::string_view kKeys[] = {"Prefix", "Effective", "Dir", "prefix"};

// Values the program writes: one line, blanks and quotes at the ends too.
bool IsWritableValue(std::string_view value) {
  if (value.size() > pelavoro::kMaxIniValueLength) return false;
  for (char c : value) {
    if (c == '\r' || c == '\n') return false;
  }
  return true;
}

// Setting bit 0x20 folds ASCII letter case: 'P' (0x50) and 'p' (0x70) both become 0x70. It would
// also merge some punctuation, such as '@' and '`', so it suits keys made of letters, as in kKeys.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view section = kSections[data[0] % 3];
  const std::string_view key = kKeys[data[1] % 4];
  std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  // The last byte 1 parts the file from the value, so the file may hold such bytes but the value
  // cannot. Without one, the file is empty and all the input is the value.
  const std::size_t split = input.rfind('\x01');
  const std::string_view contents = input.substr(0, split == std::string_view::npos ? 0 : split);
  const std::string_view value = split == std::string_view::npos ? input : input.substr(split + 1);

  for (auto s : kSections) {
    for (auto k : kKeys) {
      const auto found = pelavoro::FindIniValue(contents, s, k);
      FUZZ_CHECK(!found || found->size() <= pelavoro::kMaxIniValueLength);
    }
  }
  // The result is dropped: the call just has to return for any text.
  pelavoro::ParseSwitch(value);

  if (!IsWritableValue(value)) return 0;
  const std::string written = pelavoro::WithIniValue(contents, section, key, value);
  // An absent key compares unequal even to an empty value, so writing "" must still leave the key
  // findable.
  FUZZ_CHECK(pelavoro::FindIniValue(written, section, key) == std::string(value));
  for (auto s : kSections) {
    for (auto k : kKeys) {
      // Both spellings of the written key are skipped in its own section only; the same key
      // elsewhere must stay unchanged.
      if (s == section && SameKey(k, key)) continue;
      FUZZ_CHECK(pelavoro::FindIniValue(written, s, k) == pelavoro::FindIniValue(contents, s, k));
    }
  }
  return 0;
}
