// The subject prefix dialog on Windows: not modal, kept above all windows,
// hidden never destroyed; its controls are the live prefix settings.
#pragma once

#include <windows.h>

#include <string>

#include "flow/PrefixDialogFlow.h"
#include "win32/Window.h"

namespace pelavoro::win32 {

enum PrefixDlgId : int {
  kPrefixLabel1 = 411,
  kPrefixLabel2,
  kEdit1 = 421,
  kCheckBox1,
  kOKBtn = IDOK,
  kCancelBtn = IDCANCEL,
};

class TPrefixDlg : public Window, private PrefixDialogView {
 public:
  TPrefixDlg(const Settings& settings, MessagePresenter& presenter);
  ~TPrefixDlg() override;

  std::string CurrentPrefix() const { return flow_.CurrentPrefix(); }
  PrefixDialogFlow& Flow() { return flow_; }
  // The window kept disabled while the dialog is shown.
  void SetMainWindow(HWND mainWindow);

  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND Edit1 = nullptr;
  HWND CheckBox1 = nullptr;
  HWND OKBtn = nullptr;
  HWND CancelBtn = nullptr;

  void FormCreate() { flow_.FormCreate(); }
  void OKBtnClick() { flow_.OKBtnClick(); }
  void CancelBtnClick() { flow_.CancelBtnClick(); }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  PrefixValues ShownValues() const override;
  void ShowValues(const PrefixValues& values) override;
  void HideDialog() override { ::ShowWindow(Handle(), SW_HIDE); }
  void ShowUntilHidden() override;

  PrefixDialogFlow flow_;
  HWND mainWindow_ = nullptr;
  FontHandle buttonFont_;
  FontHandle font_;
  bool shownBefore_ = false;
};

}  // namespace pelavoro::win32
