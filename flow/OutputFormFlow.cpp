#include "flow/OutputFormFlow.h"

#include "flow/Handlers.h"
#include "flow/PrefixDialogFlow.h"

namespace pelavoro {
namespace {

// The encoding the form's text is written in: pages are UTF-8 always.
MailEncoding WrittenEncoding(const OutputSettings& form) {
  return EncodingIsChosen(form.format) ? form.encoding : MailEncoding::Utf8;
}

}  // namespace

void OutputFormFlow::OKBtnClick() {
  RunHandler(presenter_, [this] {
    const OutputSettings chosen = view_.ChosenForm();
    const MailEncoding before = WrittenEncoding(settings_.LoadOutputSettings());
    settings_.SaveOutputSettings(chosen);
    // The prefix kept from before may hold characters the new form turns
    // into "?": said as when the prefix itself is saved.
    if (before != WrittenEncoding(chosen)) {
      const PrefixSettings prefix = settings_.LoadPrefixSettings();
      const std::string warning =
          PrefixLossWarningFor(prefix.prefixTemplate, prefix.effective, WrittenEncoding(chosen));
      if (!warning.empty()) presenter_.ShowMessage(warning);
    }
    view_.CloseDialog();
  });
}

}  // namespace pelavoro
