// The output form dialog's rules: it shows the stored choice; OK stores the
// chosen one, and a failed write keeps the dialog open with the choice.
#pragma once

#include "flow/FrontEnd.h"
#include "settings/Settings.h"

namespace pelavoro {

// Pages are UTF-8 whatever is stored: the encoding is a choice of the mail
// forms only, and stays stored for them while html is chosen.
constexpr bool EncodingIsChosen(MailFormat format) { return format != MailFormat::Html; }

class OutputFormView {
 public:
  virtual ~OutputFormView() = default;
  virtual OutputSettings ChosenForm() const = 0;
  virtual void ShowForm(const OutputSettings& form) = 0;
  virtual void CloseDialog() = 0;
};

class OutputFormFlow {
 public:
  OutputFormFlow(const Settings& settings, MessagePresenter& presenter, OutputFormView& view)
      : settings_(settings), presenter_(presenter), view_(view) {}

  void FormShow() { view_.ShowForm(settings_.LoadOutputSettings()); }
  void OKBtnClick();
  void CancelBtnClick() { view_.CloseDialog(); }

 private:
  const Settings& settings_;
  MessagePresenter& presenter_;
  OutputFormView& view_;
};

}  // namespace pelavoro
