/*
 * Moves the prefix between the settings and the dialog's controls, which hold the working copy, so
 * CurrentPrefix sees typed text before OK stores it.
 */
#include "flow/PrefixDialogFlow.h"

#include "flow/Handlers.h"

namespace pelavoro {

void PrefixDialogFlow::FormCreate() { ShowStoredValues(); }

void PrefixDialogFlow::ShowStoredValues() {
  const PrefixSettings stored = settings_.LoadPrefixSettings();
  view_.ShowValues({stored.prefixTemplate, stored.effective});
}

void PrefixDialogFlow::OKBtnClick() {
  RunHandler(presenter_, [this] {
    const PrefixValues shown = view_.ShownValues();
    // The text is saved even with the switch off.
    settings_.SavePrefixSettings(shown.templateText, shown.effective);
    view_.HideDialog();
  });
}

void PrefixDialogFlow::CancelBtnClick() {
  RunHandler(presenter_, [this] {
    ShowStoredValues();
    view_.HideDialog();
  });
}

std::string PrefixDialogFlow::CurrentPrefix() const {
  PrefixValues shown = view_.ShownValues();
  return shown.effective ? std::move(shown.templateText) : std::string();
}

void PrefixDialogFlow::ShowPrefixDialog() {
  // The destructor clears the flag even when ShowUntilHidden throws; left set, it would make
  // ProgramFlow::RequestEnd postpone the end.
  struct Showing {
    bool& shown;
    explicit Showing(bool& flag) : shown(flag) { shown = true; }
    ~Showing() { shown = false; }
  } showing(shown_);
  view_.ShowUntilHidden();
}

}  // namespace pelavoro
