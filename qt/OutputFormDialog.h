// The output form dialog: how conversions write their messages (character
// encoding and storage form), kept in the settings file.
#pragma once

#include <QDialog>

#include "flow/OutputFormFlow.h"
#include "qt/Dialogs.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace pelavoro {

class TOutputFormDlg : public QDialog, private OutputFormView {
  Q_OBJECT

 public:
  TOutputFormDlg(const Settings& settings, MessagePresenter& presenter, QWidget* parent = nullptr);

  // Shows the stored choice and waits for OK or Cancel.
  void ShowOutputFormDialog();

  QGroupBox* EncodingBox = nullptr;
  QRadioButton* ShiftJisBtn = nullptr;
  QRadioButton* Utf8Btn = nullptr;
  QGroupBox* FormatBox = nullptr;
  QRadioButton* EmlBtn = nullptr;
  QRadioButton* MboxBtn = nullptr;
  QRadioButton* MaildirBtn = nullptr;
  QRadioButton* HtmlBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  void FormShow() { flow_.FormShow(); }
  void OKBtnClick() { flow_.OKBtnClick(); }
  void CancelBtnClick() { flow_.CancelBtnClick(); }

 private:
  void createControls();
  // The encoding group, usable only for a form that has an encoding.
  void ShowEncodingChoice();
  OutputSettings ChosenForm() const override;
  void ShowForm(const OutputSettings& form) override;
  void CloseDialog() override { done(QDialog::Accepted); }

  OutputFormFlow flow_;
};

}  // namespace pelavoro
