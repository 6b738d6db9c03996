#include "win32/Unit1.h"

#include <shellapi.h>

#include <array>
#include <utility>
#include <vector>

#include "flow/WindowDesign.h"
#include "win32/OutputFormDialog.h"
#include "win32/Unit2.h"

namespace pelavoro::win32 {
namespace {

// Counted from WM_APP, not WM_USER: the dialog manager's own messages, such as DM_SETDEFID, which
// is WM_USER + 1, lie in that other range.
constexpr UINT kConvertOnceShown = WM_APP + 1;
constexpr COLORREF kNavy = RGB(0, 0, 128);

HMENU AddMenu(HMENU bar, const MenuDesign& design) {
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu),
                WideOfUtf8(design.text).c_str());
  return menu;
}

void AddItem(HMENU menu, const MenuDesign& design, int id) {
  ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(id), WideOfUtf8(design.text).c_str());
}

}  // namespace

TForm1::TForm1(const ProgramServices& services, HICON icon)
    : services_(services), flow_(services, *this) {
  CreateMenus();
  Create({.caption = WideOfUtf8(form1::kCaption),
          .style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
          .menu = MainMenu1,
          .icon = icon});
  CreateControls();
  // The outer size is designed, at 96 dpi; the position is the system's.
  ::SetWindowPos(Handle(), nullptr, 0, 0, Scaled(form1::kOuterWidth, Dpi()),
                 Scaled(form1::kOuterHeight, Dpi()), SWP_NOMOVE | SWP_NOZORDER);
  ::DragAcceptFiles(Handle(), TRUE);
}

TForm1::~TForm1() {
  // The window (which owns the menu) goes first, then the font it used.
  if (Handle() != nullptr) ::DestroyWindow(Handle());
}

void TForm1::CreateMenus() {
  MainMenu1 = ::CreateMenu();
  File1 = AddMenu(MainMenu1, form1::kFile1);
  // Open1, the separator and Exit1 take positions 0 to 2; ShowRecentLogs counts on exactly these
  // three.
  AddItem(File1, form1::kOpen1, kOpen1);
  ::AppendMenuW(File1, MF_SEPARATOR, 0, nullptr);  // N1
  AddItem(File1, form1::kExit1, kExit1);
  O1 = AddMenu(MainMenu1, form1::kO1);
  AddItem(O1, form1::kSubjectPrefix, kSubjectPrefix);
  AddItem(O1, form1::kOutputForm, kOutputForm);
  About1 = AddMenu(MainMenu1, form1::kAbout1);
  AddItem(About1, form1::kHelp1, kHelp1);  // F1 too (WM_HELP)
  AddItem(About1, form1::kAbout2, kAbout2);
}

void TForm1::CreateControls() {
  font_ = DesignedFont(form1::kFontHeight, Dpi());
  // Made in tab order: Button1 first, then Button2.
  const auto button = [this](const ControlDesign& design, int id, DWORD kind) {
    return AddControl({.kind = L"BUTTON",
                       .text = WideOfUtf8(design.text),
                       .id = id,
                       .place = PlaceOf(design),
                       .style = WS_TABSTOP | kind},
                      font_.get());
  };
  Button1 = button(form1::kButton1, kButton1, BS_DEFPUSHBUTTON);
  Button2 = button(form1::kButton2, kButton2, BS_PUSHBUTTON);
  const auto label = [this](const ControlDesign& design, int id) {
    // "&&" shows as "&", as it does in the design.
    return AddControl({.text = WideOfUtf8(design.text), .id = id, .place = PlaceOf(design)},
                      font_.get());
  };
  Label1 = label(form1::kLabel1, kLabel1);
  Label2 = label(form1::kLabel2, kLabel2);
  Label3 = label(form1::kLabel3, kLabel3);
  Label4 = label(form1::kLabel4, kLabel4);
  ::SendMessageW(Handle(), DM_SETDEFID, kButton1, 0);
  ShowDescription();
  ::SetFocus(Button1);
}

void TForm1::Layout() {
  for (HWND control : {Label1, Label2, Label3, Label4, Button1, Button2}) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  }
  // The labels keep the design's places but grow to a substitute font's
  // line and text, so that no descender or word is cut.
  PlaceFitted(Label1, PlaceOf(form1::kLabel1));
  PlaceFitted(Label2, PlaceOf(form1::kLabel2));
  PlaceFitted(Label3, PlaceOf(form1::kLabel3));
  PlaceFitted(Label4, PlaceOf(form1::kLabel4));
  PlaceControl(Button1, PlaceOf(form1::kButton1));
  PlaceControl(Button2, PlaceOf(form1::kButton2));
  // The labels too, whole: invalidating the window alone leaves a child
  // that was partly covered (by a dialog just closed) drawn in part.
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm1::AttachPrefixDialog(TPrefixDlg& prefixDialog) {
  // The dialog becomes owned by this window, so Windows destroys it along with this one; the
  // dialog object's handle is then null and its destructor has nothing left to destroy.
  prefixDialog.SetMainWindow(Handle());
  flow_.AttachPrefixDialog(prefixDialog.Flow());
}

void TForm1::ConvertOnceShown(std::vector<std::filesystem::path> logs) {
  // Kept in a member because the posted message carries no data. A second call before the message
  // is handled replaces the list, and the second message then finds it empty.
  logsOnceShown_ = std::move(logs);
  ::PostMessageW(Handle(), kConvertOnceShown, 0, 0);
}

void TForm1::OutputFormClick() {
  {
    // The inner block destroys the dialog before the labels change. The dialog reports no result,
    // so the description is renewed after Cancel as well.
    TOutputFormDlg dialog(services_.settings, services_.presenter, Handle());
    dialog.ShowOutputFormDialog();
  }
  ShowDescription();
}

void TForm1::ShowDescription() {
  const std::array<std::string_view, 4> lines = flow_.DescriptionLines();
  const std::array<HWND, 4> labels = {Label1, Label2, Label3, Label4};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    ::SetWindowTextW(labels[i], WideOfUtf8(lines[i]).c_str());
  }
  Layout();
}

void TForm1::EndProgram(int exitStatus) {
  ::ShowWindow(Handle(), SW_HIDE);
  ::PostQuitMessage(exitStatus);
}

void TForm1::ShowRecentLogs() {
  // As Windows programs place them: after the menu's own items, before
  // 終了(X), between separators. The menu is made anew each time it opens.
  while (::GetMenuItemCount(File1) > 0) ::DeleteMenu(File1, 0, MF_BYPOSITION);
  AddItem(File1, form1::kOpen1, kOpen1);
  ::AppendMenuW(File1, MF_SEPARATOR, 0, nullptr);  // N1
  recentLogs_ = flow_.RecentLogs();
  for (std::size_t i = 0; i < recentLogs_.size(); ++i) {
    const std::wstring item = WideOfUtf8(ProgramFlow::RecentLogItem(i, recentLogs_[i]));
    ::AppendMenuW(File1, MF_STRING, static_cast<UINT_PTR>(kRecentLog1 + static_cast<int>(i)),
                  item.c_str());
  }
  if (!recentLogs_.empty()) ::AppendMenuW(File1, MF_SEPARATOR, 0, nullptr);
  AddItem(File1, form1::kExit1, kExit1);
}

void TForm1::OnCommand(int id) {
  if (id >= kRecentLog1 && id < kRecentLog1 + static_cast<int>(recentLogs_.size())) {
    flow_.RecentLogClick(recentLogs_[static_cast<std::size_t>(id - kRecentLog1)]);
    return;
  }
  switch (id) {
    case kButton1:
      Button1Click();
      break;
    case kButton2:
      Button2Click();
      break;
    case kOpen1:
      Open1Click();
      break;
    case kExit1:
      Exit1Click();
      break;
    case kSubjectPrefix:
      SubjectPrefixClick();
      break;
    case kOutputForm:
      OutputFormClick();
      break;
    case kHelp1:
      Help1Click();
      break;
    case kAbout2:
      About2Click();
      break;
    default:
      break;  // Esc (IDCANCEL) does nothing: the window has no cancel button
  }
}

void TForm1::OnDropFiles(HDROP drop) {
  std::vector<std::filesystem::path> dropped;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The first call gives the length without the terminator, the second the number of characters
    // copied: for C:\a.log the buffer has 9 places and the name is cut back to 8.
    std::wstring name(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    name.resize(::DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
    dropped.emplace_back(name);
  }
  ::DragFinish(drop);
  flow_.DropFiles(dropped);
}

LRESULT TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_CLOSE:
      // The flow ends the program when nothing stands in the way.
      flow_.RequestEnd();
      return 0;
    case WM_CTLCOLORSTATIC: {
      const auto control = reinterpret_cast<HWND>(lParam);
      if (control == Label1 || control == Label2 || control == Label3 || control == Label4) {
        const auto dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, kNavy);
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
      }
      return Default(message, wParam, lParam);
    }
    case WM_INITMENUPOPUP:
      if (reinterpret_cast<HMENU>(wParam) == File1) ShowRecentLogs();
      return Default(message, wParam, lParam);
    case WM_HELP:  // F1
      Help1Click();
      return TRUE;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_SETCURSOR:
      // Windows asks again as the mouse moves, and returning TRUE keeps the default handling from
      // putting the arrow back.
      if (flow_.Running()) {
        ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // wait
        return TRUE;
      }
      return Default(message, wParam, lParam);
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(Handle(), nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      // Assigning font_ frees the font the controls still hold, so Layout must follow at once to
      // give them the new one.
      font_ = DesignedFont(form1::kFontHeight, Dpi());
      Layout();
      return 0;
    }
    case kConvertOnceShown:
      // The list is taken out before the conversion starts, so the member is already empty if
      // messages are handled during the run.
      flow_.ConvertGivenLogs(std::exchange(logsOnceShown_, {}));
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace pelavoro::win32
