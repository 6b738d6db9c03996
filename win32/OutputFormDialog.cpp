/*
 * Builds the output form dialog from native controls and runs it as a modal window. Decisions on
 * showing, OK and Cancel go to flow_, which is handed this object; ShowForm and ChosenForm
 * translate between an OutputSettings and the state of the radio buttons. ShowOutputFormDialog has
 * the flow prepare the buttons, then pumps messages until the window is hidden, while OnMessage
 * passes clicks on to the flow or regreys the encoding group.
 */
#include "win32/OutputFormDialog.h"

#include "flow/WindowDesign.h"

namespace pelavoro::win32 {
namespace {

bool IsChecked(HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Check(HWND button, bool checked) {
  ::SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// A radio button's place inside its group box, in the dialog.
Place InBox(const ControlDesign& box, const ControlDesign& button) {
  // Buttons are children of the dialog, not of their box, so the offsets add up: a box at left 16
  // with a button at left 12 puts the button at 28.
  return {box.left + button.left, box.top + button.top, button.width, button.height};
}

}  // namespace

TOutputFormDlg::TOutputFormDlg(const Settings& settings, MessagePresenter& presenter,
                               HWND mainWindow)
    : flow_(settings, presenter, *this), mainWindow_(mainWindow) {
  using namespace outputformdlg;
  // Not WS_CLIPCHILDREN: a group box draws only its frame and caption, so
  // the dialog must paint its face under it.
  Create({.caption = WideOfUtf8(kCaption),
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
          .extendedStyle = WS_EX_DLGMODALFRAME,
          .owner = mainWindow});
  const SIZE outer = OuterSize(kClientWidth, kClientHeight);
  ::SetWindowPos(Handle(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER);
  // Made before the controls, which are handed this font and go on drawing with it.
  font_ = DesignedFont(kFontHeight, Dpi());
  // `first` carries WS_GROUP for the button that opens a group. Creation order therefore decides
  // which buttons exclude one another.
  const auto radio = [this](const ControlDesign& box, const ControlDesign& design, int id,
                            DWORD first) {
    return AddControl({.kind = L"BUTTON",
                       .text = WideOfUtf8(design.text),
                       .id = id,
                       .place = InBox(box, design),
                       .style = BS_AUTORADIOBUTTON | first},
                      font_.get());
  };
  // In tab order: each group's buttons, then OK and Cancel.
  ShiftJisBtn = radio(kEncodingBox, kShiftJisBtn, kShiftJisBtnId, WS_GROUP | WS_TABSTOP);
  Utf8Btn = radio(kEncodingBox, kUtf8Btn, kUtf8BtnId, 0);
  // WS_GROUP ends the encoding group here; without it, picking a format would clear the chosen
  // encoding.
  EmlBtn = radio(kFormatBox, kEmlBtn, kEmlBtnId, WS_GROUP | WS_TABSTOP);
  MboxBtn = radio(kFormatBox, kMboxBtn, kMboxBtnId, 0);
  MaildirBtn = radio(kFormatBox, kMaildirBtn, kMaildirBtnId, 0);
  HtmlBtn = radio(kFormatBox, kHtmlBtn, kHtmlBtnId, 0);
  OKBtn = AddControl({.kind = L"BUTTON",
                      .text = WideOfUtf8(kOKBtn.text),
                      .id = IDOK,
                      .place = PlaceOf(kOKBtn),
                      .style = WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
                     font_.get());
  AddControl({.kind = L"BUTTON",
              .text = WideOfUtf8(kCancelBtn.text),
              .id = IDCANCEL,
              .place = PlaceOf(kCancelBtn),
              .style = WS_TABSTOP | BS_PUSHBUTTON},
             font_.get());
  // The group boxes last, under the buttons they frame.
  for (const auto& [box, id] :
       {std::pair{&kEncodingBox, kEncodingBoxId}, std::pair{&kFormatBox, kFormatBoxId}}) {
    const HWND frame = AddControl({.kind = L"BUTTON",
                                   .text = WideOfUtf8(box->text),
                                   .id = id,
                                   .place = PlaceOf(*box),
                                   .style = BS_GROUPBOX | WS_GROUP},
                                  font_.get());
    ::SetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Kept because ShowEncodingChoice greys this box; the format box stays enabled.
    if (id == kEncodingBoxId) EncodingBox = frame;
  }
  ::SendMessageW(Handle(), DM_SETDEFID, IDOK, 0);
}

TOutputFormDlg::~TOutputFormDlg() {
  // Destroyed in the body, while font_ and flow_ still exist and messages still reach this class's
  // OnMessage.
  if (Handle() != nullptr) ::DestroyWindow(Handle());
}

void TOutputFormDlg::ShowOutputFormDialog() {
  flow_.FormShow();
  CentreOver(mainWindow_);
  ::EnableWindow(mainWindow_, FALSE);
  ::ShowWindow(Handle(), SW_SHOW);
  ::SetForegroundWindow(Handle());
  // Every time on OK, the default button, wherever it was left: Enter
  // confirms what the dialog shows.
  ::SendMessageW(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(OKBtn), TRUE);
  // Ends when the window is hidden or HandleNextMessage returns false; both ways the main window
  // is enabled again.
  while (::IsWindowVisible(Handle()) && HandleNextMessage()) {
  }
  ::EnableWindow(mainWindow_, TRUE);
  ::SetForegroundWindow(mainWindow_);
}

// With nothing checked this yields ShiftJis and Eml. The encoding is read even when greyed, so
// Html with Utf8Btn checked gives Utf8 and Html.
OutputSettings TOutputFormDlg::ChosenForm() const {
  OutputSettings chosen;
  chosen.encoding = IsChecked(Utf8Btn) ? MailEncoding::Utf8 : MailEncoding::ShiftJis;
  chosen.format = IsChecked(MboxBtn)      ? MailFormat::Mbox
                  : IsChecked(MaildirBtn) ? MailFormat::Maildir
                  : IsChecked(HtmlBtn)    ? MailFormat::Html
                                          : MailFormat::Eml;
  return chosen;
}

void TOutputFormDlg::ShowForm(const OutputSettings& form) {
  // BM_SETCHECK does not clear the other buttons of a group, so all of them are set, checked or
  // not.
  Check(ShiftJisBtn, form.encoding == MailEncoding::ShiftJis);
  Check(Utf8Btn, form.encoding == MailEncoding::Utf8);
  Check(EmlBtn, form.format == MailFormat::Eml);
  Check(MboxBtn, form.format == MailFormat::Mbox);
  Check(MaildirBtn, form.format == MailFormat::Maildir);
  Check(HtmlBtn, form.format == MailFormat::Html);
  // Checking by message sends no BN_CLICKED, so the greying has to be brought up to date here.
  ShowEncodingChoice();
}

void TOutputFormDlg::ShowEncodingChoice() {
  // Greyed, not cleared: the encoding stays checked for the mail forms.
  const BOOL usable = EncodingIsChosen(ChosenForm().format) ? TRUE : FALSE;
  // Disabling the box greys its caption but not the buttons, which are its siblings.
  for (const HWND control : {EncodingBox, ShiftJisBtn, Utf8Btn}) ::EnableWindow(control, usable);
}

LRESULT TOutputFormDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The range test needs the format ids to be consecutive from kEmlBtnId to kHtmlBtnId. An
      // auto radio button has already moved the check when BN_CLICKED arrives, so the new format
      // is read.
      if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) >= kEmlBtnId &&
          LOWORD(wParam) <= kHtmlBtnId) {
        ShowEncodingChoice();
      }
      if (LOWORD(wParam) == IDOK) flow_.OKBtnClick();
      if (LOWORD(wParam) == IDCANCEL) flow_.CancelBtnClick();
      return 0;
    // Handled as Cancel and not passed to Default, which would destroy the window that later
    // showings reuse.
    case WM_CLOSE:
      flow_.CancelBtnClick();
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace pelavoro::win32
