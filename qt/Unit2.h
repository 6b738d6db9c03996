// The subject prefix dialog: the template put in front of message subjects,
// and whether conversions use it. Created hidden at start, shown from the
// main window's menu, hidden again, never destroyed; its controls are the
// live prefix settings.
#pragma once

#include <QDialog>

#include <string>

#include "flow/PrefixDialogFlow.h"
#include "qt/Dialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pelavoro {

class TPrefixDlg : public QDialog, private PrefixDialogView {
  Q_OBJECT

 public:
  TPrefixDlg(const Settings& settings, MessagePresenter& presenter);

  // The template as typed (UTF-8) when the box is ticked, otherwise empty.
  std::string CurrentPrefix() const { return flow_.CurrentPrefix(); }
  // Shows the dialog and keeps the main window disabled until it is hidden.
  void ShowPrefixDialog() { flow_.ShowPrefixDialog(); }
  PrefixDialogFlow& Flow() { return flow_; }
  // The window kept disabled while the dialog is shown.
  void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }

  QLabel* const Label1;
  QLabel* const Label2;
  QLineEdit* const Edit1;
  QCheckBox* const CheckBox1;
  QPushButton* const OKBtn;
  QPushButton* const CancelBtn;

  void FormCreate() { flow_.FormCreate(); }
  void OKBtnClick() { flow_.OKBtnClick(); }
  void CancelBtnClick() { flow_.CancelBtnClick(); }

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PrefixValues ShownValues() const override;
  void ShowValues(const PrefixValues& values) override;
  void HideDialog() override { hide(); }
  void ShowUntilHidden() override;

  PrefixDialogFlow flow_;
  QWidget* mainWindow_ = nullptr;
  bool shownBefore_ = false;
};

}  // namespace pelavoro
