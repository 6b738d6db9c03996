#include "flow/OutputFormFlow.h"

#include "flow/Handlers.h"
#include "flow/PrefixDialogFlow.h"

namespace pelavoro {

void OutputFormFlow::OKBtnClick() {
  RunHandler(presenter_, [this] {
    const OutputSettings chosen = view_.ChosenForm();
    const MailEncoding before = settings_.LoadOutputSettings().encoding;
    settings_.SaveOutputSettings(chosen);
    // The prefix kept from before may hold characters the new form turns
    // into "?": said as when the prefix itself is saved.
    if (before != chosen.encoding) {
      const PrefixSettings prefix = settings_.LoadPrefixSettings();
      const std::string warning =
          PrefixLossWarningFor(prefix.prefixTemplate, prefix.effective, chosen.encoding);
      if (!warning.empty()) presenter_.ShowMessage(warning);
    }
    view_.CloseDialog();
  });
}

}  // namespace pelavoro
