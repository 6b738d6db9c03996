// The output form dialog: how conversions write their messages (character
// encoding and storage form), kept in the settings file.
#pragma once

#include <QDialog>

#include "settings/Settings.h"
#include "ui/Dialogs.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace pelavoro {

class TOutputFormDlg : public QDialog {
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
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  void FormShow();
  void OKBtnClick();
  void CancelBtnClick();

 private:
  void createControls();

  const Settings& settings_;
  MessagePresenter& presenter_;
};

}  // namespace pelavoro
