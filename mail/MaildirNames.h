// The messages of a Maildir that are no longer under the name the converter
// gave them: flagged by a mail reader (":2,FS"), moved back to new/, renamed
// by a sync tool (",U=7"). Converting again puts each message back in the
// file it is in now, so that a re-run replaces it and keeps what the reader
// set, rather than adding a second copy.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pelavoro {

// Before a Maildir file's flags: ":" on Linux, as Maildir readers expect;
// on Windows, where ":" cannot be in a name, ";" as the readers there use.
extern const char kMaildirInfoSeparator;

// Where a message of the Maildir is: its folder ("cur" or "new") and name.
struct MaildirPlace {
  std::string folder;
  std::string name;
};

class MaildirNames {
 public:
  // Looks through cur/ and new/ of the Maildir `folder` (missing: empty).
  explicit MaildirNames(const std::filesystem::path& folder);
  // Where the message the converter names `name` is, if it is anywhere but
  // under the name a run gives it (`name` + `seen` in cur/).
  std::optional<MaildirPlace> Find(const std::string& name) const;

  // The part of a file name the converter wrote, before any flags or a
  // sync tool's additions; empty for a file it did not write.
  static std::string_view ConverterPart(std::string_view fileName);

 private:
  // Only the renamed ones: a Maildir as the converter left it costs nothing.
  std::unordered_map<std::string, MaildirPlace> renamed_;
};

}  // namespace pelavoro
