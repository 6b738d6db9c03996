// The subject prefix dialog: the template put in front of message subjects,
// and whether conversions use it. Created hidden at start, shown from the
// main window's menu, hidden again, never destroyed; its controls are the
// live prefix settings.
#pragma once

#include <QDialog>

#include <string>

#include "settings/Settings.h"
#include "ui/Dialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pelavoro {

class TPrefixDlg : public QDialog {
  Q_OBJECT

 public:
  TPrefixDlg(const Settings& settings, MessagePresenter& presenter);

  // The template as typed (UTF-8) when the box is ticked, otherwise empty.
  std::string CurrentPrefix() const;
  // Shows the dialog and keeps `mainWindow` disabled until it is hidden.
  void ShowPrefixDialog(QWidget* mainWindow);

  QLabel* const Label1;
  QLabel* const Label2;
  QLineEdit* const Edit1;
  QCheckBox* const CheckBox1;
  QPushButton* const OKBtn;
  QPushButton* const CancelBtn;

  void FormCreate();
  void OKBtnClick();
  void CancelBtnClick();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowStoredSettings();

  const Settings& settings_;
  MessagePresenter& presenter_;
  bool shownBefore_ = false;
};

}  // namespace pelavoro
