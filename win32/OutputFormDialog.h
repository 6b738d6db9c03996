// The output form dialog on Windows: character encoding and storage form,
// modal over the main window.
#pragma once

#include <windows.h>

#include "flow/OutputFormFlow.h"
#include "win32/Window.h"

namespace pelavoro::win32 {

enum OutputFormDlgId : int {
  kEncodingBoxId = 511,
  kShiftJisBtnId,
  kUtf8BtnId,
  kFormatBoxId,
  kEmlBtnId,
  kMboxBtnId,
  kMaildirBtnId,
  kHtmlBtnId,
};

class TOutputFormDlg : public Window, private OutputFormView {
 public:
  TOutputFormDlg(const Settings& settings, MessagePresenter& presenter, HWND mainWindow);
  ~TOutputFormDlg() override;

  // Shows the stored choice and waits for OK or Cancel.
  void ShowOutputFormDialog();

  HWND EncodingBox = nullptr;
  HWND ShiftJisBtn = nullptr;
  HWND Utf8Btn = nullptr;
  HWND EmlBtn = nullptr;
  HWND MboxBtn = nullptr;
  HWND MaildirBtn = nullptr;
  HWND HtmlBtn = nullptr;
  HWND OKBtn = nullptr;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  OutputSettings ChosenForm() const override;
  void ShowForm(const OutputSettings& form) override;
  void CloseDialog() override { ::ShowWindow(Handle(), SW_HIDE); }
  // The encoding group, usable only for a form that has an encoding.
  void ShowEncodingChoice();

  OutputFormFlow flow_;
  HWND mainWindow_;
  FontHandle font_;
};

}  // namespace pelavoro::win32
