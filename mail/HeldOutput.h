// The output folder of a run over many logs, held for all of its logs:
// opened and locked once, a Maildir's messages looked up once while no
// other run can change them. The run puts it on the disk at its end.
#pragma once

#include <filesystem>
#include <optional>

#include "mail/MaildirNames.h"
#include "mail/OutputFolder.h"
#include "options/ConversionOptions.h"

namespace pelavoro {

class HeldOutput {
 public:
  // Takes the lock of `folder`; fails (IoFailureError) when another run
  // holds it or it cannot be taken.
  HeldOutput(const std::filesystem::path& folder, MailFormat format)
      : folder_(folder), lock_(folder_) {
    if (format == MailFormat::Maildir) maildirNames_.emplace(folder);
  }
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  const OutputFolder& Folder() const { return folder_; }
  // Where the Maildir's messages are now; null for the other forms.
  const MaildirNames* Maildir() const { return maildirNames_ ? &*maildirNames_ : nullptr; }

 private:
  OutputFolder folder_;
  FolderLock lock_;
  std::optional<MaildirNames> maildirNames_;
};

}  // namespace pelavoro
