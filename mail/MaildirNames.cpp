#include "mail/MaildirNames.h"

#include <system_error>

#include "file/FileFailure.h"
#include "file/PathText.h"
#include "mail/MailStores.h"

namespace pelavoro {
namespace {

constexpr std::string_view kConverterEnd = ".pelavoro";

}  // namespace

std::string_view MaildirNames::ConverterPart(std::string_view fileName) {
  // The converter's names hold none of these: after them come the flags
  // (":" or ";" on Windows) or a sync tool's part (",U=...").
  const std::string_view part = fileName.substr(0, fileName.find_first_of(",:;"));
  return part.ends_with(kConverterEnd) ? part : std::string_view();
}

MaildirNames::MaildirNames(const std::filesystem::path& folder) {
  const std::string seen = std::string(1, kMaildirInfoSeparator) + "2,S";
  for (const char* sub : {"cur", "new"}) {
    std::error_code error;
    std::filesystem::directory_iterator walk(folder / sub, error);
    if (error == std::errc::no_such_file_or_directory) continue;
    for (const std::filesystem::directory_iterator end; !error && walk != end;
         walk.increment(error)) {
      std::string name = PathText(walk->path().filename());
      const std::string_view part = ConverterPart(name);
      if (part.empty()) continue;
      if (sub == std::string_view("cur") && name.size() == part.size() + seen.size() &&
          name.ends_with(seen)) {
        continue;  // as the converter left it
      }
      renamed_.insert_or_assign(std::string(part), MaildirPlace{sub, std::move(name)});
    }
    // Not knowing where the messages are could make copies of them.
    if (error) ThrowIoFailure(FileAction::OpenFolder, folder / sub, error.value());
  }
}

std::optional<MaildirPlace> MaildirNames::Find(const std::string& name) const {
  const auto found = renamed_.find(name);
  if (found == renamed_.end()) return std::nullopt;
  return found->second;
}

}  // namespace pelavoro
