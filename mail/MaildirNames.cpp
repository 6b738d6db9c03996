#include "mail/MaildirNames.h"

#include <system_error>
#include <vector>

#include "file/FileFailure.h"
#include "file/FileHandle.h"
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
    std::vector<std::filesystem::path> names;
    int error = 0;
    const bool listed = ListFolder(folder / sub, names, error);
    if (!listed && IsNotFound(error)) continue;
    for (const std::filesystem::path& listedName : names) {
      std::string name = PathText(listedName);
      const std::string_view part = ConverterPart(name);
      if (part.empty()) continue;
      if (sub == std::string_view("cur") && name.size() == part.size() + seen.size() &&
          name.ends_with(seen)) {
        continue;  // as the converter left it
      }
      renamed_.insert_or_assign(std::string(part), MaildirPlace{sub, std::move(name)});
    }
    // Not knowing where the messages are could make copies of them.
    if (!listed) ThrowIoFailure(FileAction::OpenFolder, folder / sub, error);
  }
}

std::optional<MaildirPlace> MaildirNames::Find(const std::string& name) const {
  const auto found = renamed_.find(name);
  if (found == renamed_.end()) return std::nullopt;
  return found->second;
}

}  // namespace pelavoro
