// The subject prefix dialog's rules, whichever toolkit draws it: its
// controls are the live prefix settings; OK stores them, Cancel puts the
// stored ones back, the close box only hides the dialog.
#pragma once

#include <string>
#include <string_view>

#include "flow/FrontEnd.h"
#include "settings/Settings.h"

namespace pelavoro {

// What the dialog's controls hold: the template as typed (UTF-8) and the
// switch.
struct PrefixValues {
  std::string templateText;
  bool effective = false;
};

// The dialog as the flow sees it.
class PrefixDialogView {
 public:
  virtual ~PrefixDialogView() = default;
  virtual PrefixValues ShownValues() const = 0;
  virtual void ShowValues(const PrefixValues& values) = 0;
  virtual void HideDialog() = 0;
  // Shows the dialog (not modal), keeps the main window disabled and
  // handles window messages until the dialog is hidden again.
  virtual void ShowUntilHidden() = 0;
};

// The box after OK when the classic Shift_JIS form is chosen and the
// template holds characters Shift_JIS lacks (`lacking`, UTF-8).
std::string PrefixLossWarning(std::string_view lacking);

// That box for a prefix `templateText` used (`effective`) with `encoding`;
// empty when no character is lost.
std::string PrefixLossWarningFor(std::string_view templateText, bool effective,
                                 MailEncoding encoding);

class PrefixDialogFlow {
 public:
  PrefixDialogFlow(const Settings& settings, MessagePresenter& presenter, PrefixDialogView& view)
      : settings_(settings), presenter_(presenter), view_(view) {}

  // At start-up: the stored settings into the controls.
  void FormCreate();
  // Stores the controls' values and hides the dialog; a failed write is
  // shown and leaves the dialog shown with the person's input. With the
  // classic Shift_JIS form chosen, the characters of the template that will
  // become "?" are named first.
  void OKBtnClick();
  // The stored values back into the controls, then hidden.
  void CancelBtnClick();
  // The template as typed when the switch is on, else empty.
  std::string CurrentPrefix() const;
  // Shows the dialog until it is hidden.
  void ShowPrefixDialog();
  bool Shown() const { return shown_; }

 private:
  void ShowStoredValues();

  const Settings& settings_;
  MessagePresenter& presenter_;
  PrefixDialogView& view_;
  bool shown_ = false;
};

}  // namespace pelavoro
