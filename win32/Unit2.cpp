#include "win32/Unit2.h"

#include "flow/WindowDesign.h"

namespace pelavoro::win32 {

TPrefixDlg::TPrefixDlg(const Settings& settings, MessagePresenter& presenter)
    : flow_(settings, presenter, *this) {
  // A close box only: no caption icon, no minimise or maximise box.
  Create({.caption = WideOfUtf8(prefixdlg::kCaption),
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
          .extendedStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST});
  const SIZE outer = OuterSize(prefixdlg::kClientWidth, prefixdlg::kClientHeight);
  ::SetWindowPos(Handle(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER);
  buttonFont_ = DesignedFont(prefixdlg::kButtonFontHeight, Dpi());
  font_ = DesignedFont(prefixdlg::kFontHeight, Dpi());
  // Made in tab order: OK, Cancel, Edit1, CheckBox1.
  OKBtn = AddControl({.kind = L"BUTTON",
                      .text = WideOfUtf8(prefixdlg::kOKBtn.text),
                      .id = kOKBtn,
                      .place = PlaceOf(prefixdlg::kOKBtn),
                      .style = WS_TABSTOP | BS_DEFPUSHBUTTON},
                     buttonFont_.get());
  CancelBtn = AddControl({.kind = L"BUTTON",
                          .text = WideOfUtf8(prefixdlg::kCancelBtn.text),
                          .id = kCancelBtn,
                          .place = PlaceOf(prefixdlg::kCancelBtn),
                          .style = WS_TABSTOP | BS_PUSHBUTTON},
                         buttonFont_.get());
  Edit1 = AddControl({.kind = L"EDIT",
                      .id = kEdit1,
                      .place = PlaceOf(prefixdlg::kEdit1),
                      .style = WS_TABSTOP | ES_AUTOHSCROLL,
                      .extendedStyle = WS_EX_CLIENTEDGE},
                     font_.get());
  ::SendMessageW(Edit1, EM_SETLIMITTEXT, 0, 0);  // no length limit
  CheckBox1 = AddControl({.kind = L"BUTTON",
                          .text = WideOfUtf8(prefixdlg::kCheckBox1.text),
                          .id = kCheckBox1,
                          .place = PlaceOf(prefixdlg::kCheckBox1),
                          .style = WS_TABSTOP | BS_AUTOCHECKBOX},
                         font_.get());
  // Byte 92 of "\#" reads as a yen sign in a Japanese font, as designed.
  Label1 = AddControl({.text = WideOfUtf8(prefixdlg::kLabel1.text),
                       .id = kPrefixLabel1,
                       .place = PlaceOf(prefixdlg::kLabel1),
                       .style = SS_NOPREFIX},
                      font_.get());
  Label2 = AddControl({.text = WideOfUtf8(prefixdlg::kLabel2.text),
                       .id = kPrefixLabel2,
                       .place = PlaceOf(prefixdlg::kLabel2),
                       .style = SS_NOPREFIX},
                      font_.get());
  // A substitute font may need more room than the design gave.
  PlaceFitted(Label1, PlaceOf(prefixdlg::kLabel1));
  PlaceFitted(Label2, PlaceOf(prefixdlg::kLabel2));
  PlaceFitted(CheckBox1, PlaceOf(prefixdlg::kCheckBox1), 20);
  ::SendMessageW(Handle(), DM_SETDEFID, kOKBtn, 0);
  FormCreate();
}

TPrefixDlg::~TPrefixDlg() {
  if (Handle() != nullptr) ::DestroyWindow(Handle());
}

void TPrefixDlg::SetMainWindow(HWND mainWindow) {
  mainWindow_ = mainWindow;
  // Owned by the main window: no taskbar button of its own.
  ::SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(mainWindow));
}

PrefixValues TPrefixDlg::ShownValues() const {
  return {Utf8OfWide(TextOf(Edit1)), ::SendMessageW(CheckBox1, BM_GETCHECK, 0, 0) == BST_CHECKED};
}

void TPrefixDlg::ShowValues(const PrefixValues& values) {
  ::SetWindowTextW(Edit1, WideOfUtf8(values.templateText).c_str());
  ::SendMessageW(CheckBox1, BM_SETCHECK, values.effective ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TPrefixDlg::ShowUntilHidden() {
  if (!shownBefore_) {
    shownBefore_ = true;
    // Centred on the screen the first time, unlike the boxes; later where
    // it was hidden.
    CentreOver(nullptr);
  }
  ::ShowWindow(Handle(), SW_SHOW);
  ::SetForegroundWindow(Handle());
  ::SendMessageW(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(OKBtn), TRUE);
  if (mainWindow_ != nullptr) ::EnableWindow(mainWindow_, FALSE);
  while (::IsWindowVisible(Handle()) && HandleNextMessage()) {
  }
  if (mainWindow_ != nullptr) {
    ::EnableWindow(mainWindow_, TRUE);
    ::SetForegroundWindow(mainWindow_);
  }
}

LRESULT TPrefixDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kOKBtn:
          OKBtnClick();
          return 0;
        case kCancelBtn:  // the button, or Esc
          CancelBtnClick();
          return 0;
        case kEdit1:
          // The whole text is selected when the field gets the focus, after
          // the mouse press that gave it has placed the cursor.
          if (HIWORD(wParam) == EN_SETFOCUS) ::PostMessageW(Edit1, EM_SETSEL, 0, -1);
          return 0;
        default:
          return 0;
      }
    case WM_CLOSE:
      // The close box only hides the dialog: nothing is saved or discarded.
      HideDialog();
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace pelavoro::win32
