#include "win32/Boxes.h"

#include <commctrl.h>
#include <commdlg.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <array>
#include <cwchar>
#include <memory>
#include <stdexcept>
#include <vector>

#include "flow/FileChooserFilter.h"
#include "flow/RunWatch.h"
#include "report/MessageText.h"
#include "win32/BoxText.h"
#include "win32/Window.h"

namespace pelavoro::win32 {
namespace {

constexpr int kProgressText = 301;
constexpr int kProgressBar = 302;
constexpr UINT_PTR kTick = 1;
constexpr int kSteps = 1000;
constexpr ULONGLONG kShowAfterMilliseconds = 500;

// The progress dialog: hidden until the run has taken half a second.
class ProgressDlg : public Window {
 public:
  ProgressDlg(const std::wstring& title, HWND mainWindow, RunWatch& run)
      : run_(run), mainWindow_(mainWindow), started_(::GetTickCount64()) {
    Create({.caption = title,
            .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
            .extendedStyle = WS_EX_DLGMODALFRAME,
            .owner = mainWindow});
    const SIZE outer = OuterSize(320, 112);
    ::SetWindowPos(Handle(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER);
    font_ = DesignedFont(12, Dpi());
    AddControl({.text = WideOfUtf8(kRunningText), .id = kProgressText, .place = {16, 14, 288, 18}},
               font_.get());
    bar_ = AddControl({.kind = PROGRESS_CLASSW, .id = kProgressBar, .place = {16, 40, 288, 18}},
                      font_.get());
    ::SendMessageW(bar_, PBM_SETRANGE32, 0, kSteps);
    cancel_ = AddControl({.kind = L"BUTTON",
                          .text = WideOfUtf8(kCancelText),
                          .id = IDCANCEL,
                          .place = {122, 74, 75, 25},
                          .style = WS_TABSTOP | BS_DEFPUSHBUTTON},
                         font_.get());
    ::SetTimer(Handle(), kTick, 100, nullptr);
  }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_TIMER:
        if (wParam == kTick) Tick();
        return 0;
      case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) Cancel();
        return 0;
      case WM_CLOSE:
        Cancel();
        return 0;
      default:
        return Default(message, wParam, lParam);
    }
  }

  void Tick() {
    if (!::IsWindowVisible(Handle())) {
      if (::GetTickCount64() - started_ < kShowAfterMilliseconds) return;
      CentreOver(mainWindow_);
      ::ShowWindow(Handle(), SW_SHOW);
      ::SetFocus(cancel_);
    }
    if (run_.InFinalStage()) {
      // The log is read, the work goes on: a busy bar, and what it is.
      if (!finalStage_) {
        finalStage_ = true;
        const std::string_view stage = run_.FinalStageText();
        ::SetDlgItemTextW(Handle(), kProgressText,
                          WideOfUtf8(stage.empty() ? kRunningText : stage).c_str());
        ::SetWindowLongPtrW(bar_, GWL_STYLE, ::GetWindowLongPtrW(bar_, GWL_STYLE) | PBS_MARQUEE);
        ::SendMessageW(bar_, PBM_SETMARQUEE, TRUE, 0);
      }
      return;
    }
    ::SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(run_.Share(kSteps)), 0);
  }

  void Cancel() {
    run_.RequestCancel();
    ::EnableWindow(cancel_, FALSE);
  }

  RunWatch& run_;
  HWND mainWindow_;
  ULONGLONG started_;
  FontHandle font_;
  HWND bar_ = nullptr;
  HWND cancel_ = nullptr;
  bool finalStage_ = false;
};

struct ShellTextFree {
  void operator()(wchar_t* text) const { ::CoTaskMemFree(text); }
};

// The person's Documents folder; empty when the shell knows none.
std::filesystem::path DocumentsFolder() {
  wchar_t* path = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path);
  const std::unique_ptr<wchar_t, ShellTextFree> owned(path);
  return result == S_OK && path != nullptr ? std::filesystem::path(path) : std::filesystem::path();
}

// The main window's controls and menus take no input while a run goes on.
// The window itself stays enabled: its close box and Alt+F4 must still
// reach it, to stop the run and end the program.
class MainWindowHeldBack {
 public:
  explicit MainWindowHeldBack(HWND window) : window_(window), focus_(::GetFocus()) {
    if (window_ == nullptr) return;
    for (HWND child = ::GetWindow(window_, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (::IsWindowEnabled(child)) {
        ::EnableWindow(child, FALSE);
        controls_.push_back(child);
      }
    }
    menu_ = ::GetMenu(window_);
    const int count = menu_ != nullptr ? ::GetMenuItemCount(menu_) : 0;
    for (int i = 0; i < count; ++i) {
      const UINT position = static_cast<UINT>(i);
      if ((::GetMenuState(menu_, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0) {
        ::EnableMenuItem(menu_, position, MF_BYPOSITION | MF_GRAYED);
        menus_.push_back(position);
      }
    }
    ::DrawMenuBar(window_);
  }
  ~MainWindowHeldBack() {
    if (window_ == nullptr || !::IsWindow(window_)) return;
    for (HWND control : controls_) ::EnableWindow(control, TRUE);
    for (UINT position : menus_) ::EnableMenuItem(menu_, position, MF_BYPOSITION | MF_ENABLED);
    ::DrawMenuBar(window_);
    if (focus_ != nullptr && ::IsWindow(focus_) && ::GetActiveWindow() == window_) {
      ::SetFocus(focus_);
    }
  }
  MainWindowHeldBack(const MainWindowHeldBack&) = delete;
  MainWindowHeldBack& operator=(const MainWindowHeldBack&) = delete;

 private:
  HWND window_;
  HWND focus_;
  HMENU menu_ = nullptr;
  std::vector<HWND> controls_;
  std::vector<UINT> menus_;
};

bool OwnsForegroundWindow() {
  DWORD process = 0;
  ::GetWindowThreadProcessId(::GetForegroundWindow(), &process);
  return process == ::GetCurrentProcessId();
}

}  // namespace

HWND Owner::Window() const {
  HWND active = ::GetActiveWindow();
  return active != nullptr && ::IsWindowVisible(active) ? active : main_;
}

BoxTexts BoxTextsOf(std::string_view message, std::string_view detail) {
  return {WideOfUtf8(DisplayedMessage(message)), WideOfUtf8(detail)};
}

namespace {

// What the task dialog's events need: the window it is centred over, its
// texts, and which of them it was given again in the static controls' form.
struct ShownBox {
  HWND owner;
  const BoxTexts& texts;
  std::wstring markedContent = WideOfUtf8(MarkedText(Utf8OfWide(texts.content)));
  std::wstring markedDetails = WideOfUtf8(MarkedText(Utf8OfWide(texts.details)));
  bool contentMarked = false;
  bool detailsMarked = false;
};

struct StaticSearch {
  const std::wstring& text;
  bool found = false;
};

BOOL CALLBACK FindStaticText(HWND control, LPARAM data) {
  auto& search = *reinterpret_cast<StaticSearch*>(data);
  std::array<wchar_t, 16> kind{};
  if (::GetClassNameW(control, kind.data(), static_cast<int>(kind.size())) > 0 &&
      ::lstrcmpiW(kind.data(), L"Static") == 0 && TextOf(control) == search.text) {
    search.found = true;
  }
  return !search.found;
}

// Whether the task dialog shows `text` in a static control of its own.
bool InStaticControl(HWND dialog, const std::wstring& text) {
  StaticSearch search{text};
  ::EnumChildWindows(dialog, &FindStaticText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Windows' own task dialog shows its content and details as they are (only
// with hyperlinks on does "&" mark an access key). A task dialog made of
// static controls (wine's) reads "&" as a mark, there and where it measures
// the text: that one is given the texts again with every "&" doubled, so
// that it shows and measures them as they are. Then the box is put over its
// owner: wine's task dialog puts every box after a session's first at the
// owner's corner.
HRESULT CALLBACK OnTaskDialogEvent(HWND dialog, UINT event, WPARAM, LPARAM, LONG_PTR data) {
  auto& box = *reinterpret_cast<ShownBox*>(data);
  if (event == TDN_CREATED || event == TDN_EXPANDO_BUTTON_CLICKED) {
    if (!box.contentMarked && box.markedContent != box.texts.content &&
        InStaticControl(dialog, box.texts.content)) {
      box.contentMarked = true;
      ::SendMessageW(dialog, TDM_SET_ELEMENT_TEXT, TDE_CONTENT,
                     reinterpret_cast<LPARAM>(box.markedContent.c_str()));
    }
    if (!box.detailsMarked && box.markedDetails != box.texts.details &&
        InStaticControl(dialog, box.texts.details)) {
      box.detailsMarked = true;
      ::SendMessageW(dialog, TDM_SET_ELEMENT_TEXT, TDE_EXPANDED_INFORMATION,
                     reinterpret_cast<LPARAM>(box.markedDetails.c_str()));
    }
  }
  if (event == TDN_CREATED) CentreWindowOver(dialog, box.owner);
  return S_OK;
}

// The task dialog's width, in dialog units of its font.
constexpr LONG kBoxWidth = 260;

// The texts broken into lines that the task dialog of kBoxWidth shows as
// they are, measured in the font it draws them with (the system's message
// font), with room to spare for its margins and the icon.
BoxTexts FittedTexts(const BoxTexts& texts, bool icon) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return texts;
  const FontHandle font(::CreateFontIndirectW(&metrics.lfMessageFont));
  HDC dc = ::GetDC(nullptr);
  if (dc == nullptr || font == nullptr) return texts;
  const HGDIOBJ before = ::SelectObject(dc, font.get());
  const auto measure = [dc](std::wstring_view text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  // A dialog unit is a quarter of the font's average letter.
  constexpr std::wstring_view kLetters = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const int letter = (measure(kLetters) / 26 + 1) / 2;
  const int margins = 3 * 10 * letter / 4 + (icon ? ::GetSystemMetrics(SM_CXICON) : 0);
  const int width = static_cast<int>(kBoxWidth) * letter / 4 - margins;
  BoxTexts fitted{WrappedBoxText(texts.content, measure, width),
                  WrappedBoxText(texts.details, measure, width)};
  ::SelectObject(dc, before);
  ::ReleaseDC(nullptr, dc);
  return fitted;
}

}  // namespace

void TaskDialogPresenter::ShowMessage(std::string_view message, std::string_view detail) {
  Show(message, detail, false);
}

void TaskDialogPresenter::ShowError(std::string_view message, std::string_view detail) {
  Show(ErrorBoxMessage(message), detail, true);
}

void TaskDialogPresenter::Show(std::string_view message, std::string_view detail, bool error) {
  const BoxTexts texts = FittedTexts(BoxTextsOf(message, detail), error);
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.cxWidth = kBoxWidth;
  config.hwndParent = owner_.Window();
  // Esc and the close box dismiss it; it is centred over the window it
  // belongs to (the main window, or the dialog in front of it), every time.
  // No hyperlinks: with them "&" would mark an access key.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = title_.c_str();
  config.pszMainIcon = error ? TD_ERROR_ICON : nullptr;
  config.pszContent = texts.content.c_str();
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  ShownBox shown{config.hwndParent, texts};
  config.pfCallback = &OnTaskDialogEvent;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&shown);
  if (!texts.details.empty()) {
    config.pszExpandedInformation = texts.details.c_str();
    config.pszCollapsedControlText = L"詳細を表示";
    config.pszExpandedControlText = L"詳細を隠す";
  }
  if (SUCCEEDED(::TaskDialogIndirect(&config, nullptr, nullptr, nullptr))) return;
  // Without task dialogs (common controls 5) the reason follows the text.
  const std::wstring text =
      texts.details.empty() ? texts.content : texts.content + L"\n\n" + texts.details;
  ::MessageBoxW(config.hwndParent, text.c_str(), title_.c_str(),
                MB_OK | (error ? MB_ICONERROR : 0));
}

std::vector<std::filesystem::path> OpenFileChooser::ChooseLogFiles(const FileChoice& choice) {
  // Room for many names chosen at once: the folder, then each name.
  std::vector<wchar_t> file(32 * 1024, L'\0');
  const std::wstring preselected = choice.preselected.wstring();
  if (preselected.size() < MAX_PATH) preselected.copy(file.data(), preselected.size());
  // With no remembered folder the dialog opens in the person's Documents,
  // not wherever the program was started from; so too with one longer than
  // the dialog takes (it would fault in the dialog). The settings file
  // keeps it all the same.
  const std::wstring remembered = choice.startFolder.wstring();
  const std::wstring startFolder = remembered.empty() || remembered.size() >= MAX_PATH
                                       ? DocumentsFolder().wstring()
                                       : remembered;
  // One entry; on Windows "*.*" matches names without a dot too.
  std::wstring filter = WideOfUtf8(kAllFilesFilterText);
  filter.append(1, L'\0').append(L"*.*").append(2, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner_.Window();
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = startFolder.empty() ? nullptr : startFolder.c_str();
  // A typed name of a missing file is taken; choosing sets the current folder.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_ALLOWMULTISELECT;
  if (::GetOpenFileNameW(&dialog)) {
    // One file: its whole path. Several: the folder, then each name.
    if (dialog.nFileOffset == 0 || file[dialog.nFileOffset - 1] != L'\0') {
      return {std::filesystem::path(file.data())};
    }
    const std::filesystem::path folder(file.data());
    std::vector<std::filesystem::path> chosen;
    for (const wchar_t* name = file.data() + dialog.nFileOffset; *name != L'\0';
         name += std::wcslen(name) + 1) {
      chosen.push_back(folder / name);
    }
    return chosen;
  }
  const DWORD failure = ::CommDlgExtendedError();
  if (failure == 0) return {};  // cancelled
  throw std::runtime_error("ファイルを選ぶダイアログを開けません (エラー " +
                           std::to_string(failure) + ")");
}

void DialogRunProgress::Wait(RunWatch& run) {
  HWND mainWindow = owner_.MainWindow();
  const ULONGLONG started = ::GetTickCount64();
  // Input waits until the run ends: the progress dialog takes it, and the
  // main window only to be closed.
  {
    const MainWindowHeldBack heldBack(mainWindow);
    // The dialog goes while the main window takes no input, so that its
    // going activates no window of the program when the person works in
    // another one; the main window opens to input again after.
    struct EnabledAfter {
      HWND window = nullptr;
      ~EnabledAfter() {
        if (window != nullptr) ::EnableWindow(window, TRUE);
      }
    } enabledAfter;
    const ProgressDlg dialog(title_, mainWindow, run);
    HWND wake = dialog.Handle();
    run.WhenDone([wake] { ::PostMessageW(wake, WM_NULL, 0, 0); });
    HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // wait
    while (!run.Done()) {
      if (!HandleNextMessage()) {
        // The end of the program was asked for meanwhile: the run stops first.
        run.RequestCancel();
        while (!run.Done()) ::Sleep(10);
      }
    }
    ::SetCursor(before);
    if (mainWindow != nullptr && ::IsWindowEnabled(mainWindow)) {
      ::EnableWindow(mainWindow, FALSE);
      enabledAfter.window = mainWindow;
    }
  }
  const bool personIsHere = OwnsForegroundWindow();
  // Not taken back from the window the person works in meanwhile.
  if (mainWindow != nullptr && personIsHere && ::IsWindowVisible(mainWindow)) {
    ::SetActiveWindow(mainWindow);
  }
  if (mainWindow != nullptr && !personIsHere &&
      ::GetTickCount64() - started >= kShowAfterMilliseconds) {
    // A long run that ends while the person works elsewhere: the taskbar
    // button flashes until they come back to the window.
    FLASHWINFO flash{sizeof(FLASHWINFO), mainWindow, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    ::FlashWindowEx(&flash);
  }
}

}  // namespace pelavoro::win32
