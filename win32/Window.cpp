#include "win32/Window.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace pelavoro::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"PelavoroWindow";

bool IsProgramWindow(HWND window) {
  std::array<wchar_t, 64> name{};
  return ::GetClassNameW(window, name.data(), static_cast<int>(name.size())) > 0 &&
         std::wstring_view(name.data()) == kWindowClass;
}

void RegisterWindowClass(WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = procedure;
  windowClass.cbWndExtra = DLGWINDOWEXTRA;  // the dialog manager keeps its state there
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  // No class icon: a dialog frame then draws no caption icon; the main
  // window is given the program's own.
  windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = kWindowClass;
  // A second registration fails with "class already exists": that is fine.
  ::RegisterClassExW(&windowClass);
}

}  // namespace

FontHandle DesignedFont(int pixelHeight, UINT dpi) {
  constexpr std::array<const wchar_t*, 4> kFaces = {L"ＭＳ Ｐゴシック", L"MS UI Gothic",
                                                    L"Yu Gothic UI", L"Meiryo UI"};
  const auto make = [&](const wchar_t* face) {
    return FontHandle(::CreateFontW(-Scaled(pixelHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                    FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_DONTCARE, face));
  };
  HDC screen = ::GetDC(nullptr);
  for (const wchar_t* face : kFaces) {
    // CreateFontW succeeds for a missing face too and the mapper then puts another in its place,
    // so the face really in use is read back and compared.
    FontHandle font = make(face);
    if (!font) continue;
    const HGDIOBJ before = ::SelectObject(screen, font.get());
    std::array<wchar_t, LF_FACESIZE> used{};
    ::GetTextFaceW(screen, static_cast<int>(used.size()), used.data());
    ::SelectObject(screen, before);
    if (::lstrcmpiW(used.data(), face) == 0) {
      ::ReleaseDC(nullptr, screen);
      return font;
    }
  }
  ::ReleaseDC(nullptr, screen);
  // None by its own name: the font mapper's nearest Japanese face.
  return make(kFaces[0]);
}

// Serves a derived constructor that throws: its own destructor does not run, but this one does and
// takes the window with it.
Window::~Window() {
  if (handle_ != nullptr) ::DestroyWindow(handle_);
}

UINT Window::Dpi() const {
  const UINT dpi = handle_ != nullptr ? ::GetDpiForWindow(handle_) : 0;
  return dpi != 0 ? dpi : 96;
}

void Window::Create(const CreateArgs& args) {
  RegisterWindowClass(&Window::Procedure);
  ::CreateWindowExW(args.extendedStyle, kWindowClass, args.caption.c_str(), args.style,
                    CW_USEDEFAULT, CW_USEDEFAULT, args.width, args.height, args.owner, args.menu,
                    ::GetModuleHandleW(nullptr), this);
  // handle_ is set by Procedure, not from the return value. A failure after WM_NCCREATE brings
  // WM_NCDESTROY, which clears it again, so one test covers early and late failures.
  if (handle_ == nullptr) throw std::runtime_error("cannot create a window");
  if (args.icon != nullptr) {
    ::SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(args.icon));
  }
}

HWND Window::AddControl(const ControlArgs& args, HFONT font) {
  const UINT dpi = Dpi();
  HWND control = ::CreateWindowExW(
      args.extendedStyle, args.kind, args.text.c_str(), WS_CHILD | WS_VISIBLE | args.style,
      Scaled(args.place.left, dpi), Scaled(args.place.top, dpi), Scaled(args.place.width, dpi),
      Scaled(args.place.height, dpi), handle_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(args.id)), ::GetModuleHandleW(nullptr), nullptr);
  if (control == nullptr) throw std::runtime_error("cannot create a control");
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void Window::PlaceControl(HWND control, const Place& place) const {
  const UINT dpi = Dpi();
  ::SetWindowPos(control, nullptr, Scaled(place.left, dpi), Scaled(place.top, dpi),
                 Scaled(place.width, dpi), Scaled(place.height, dpi),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::PlaceFitted(HWND control, const Place& place, int indent) const {
  HDC dc = ::GetDC(control);
  const HGDIOBJ before =
      ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  RECT text{0, 0, 0, 0};
  const std::wstring shown = TextOf(control);
  ::DrawTextW(dc, shown.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
  ::SelectObject(dc, before);
  ::ReleaseDC(control, dc);
  const int dpi = static_cast<int>(Dpi());
  Place fitted = place;
  // Back to 96 dpi units, since PlaceControl scales again. At 144 dpi a text of 302 pixels gives
  // 201, and the 1 added for rounding makes 202, or 303 pixels; a designed width of 240 would
  // stay. The indent is room beside the text, as for a check box's square.
  fitted.width = std::max(place.width, indent + ::MulDiv(text.right, 96, dpi) + 1);
  fitted.height = std::max(place.height, ::MulDiv(metrics.tmHeight, 96, dpi));
  PlaceControl(control, fitted);
}

// Reads the styles and menu from the live window, so Create comes first. AdjustWindowRectExForDpi
// moves the left and top edges below zero, hence the differences: -8 to 408 is a width of 416.
SIZE Window::OuterSize(int clientWidth, int clientHeight) const {
  const UINT dpi = Dpi();
  RECT rect{0, 0, Scaled(clientWidth, dpi), Scaled(clientHeight, dpi)};
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(handle_, GWL_STYLE));
  const auto extended = static_cast<DWORD>(::GetWindowLongPtrW(handle_, GWL_EXSTYLE));
  ::AdjustWindowRectExForDpi(&rect, style, ::GetMenu(handle_) != nullptr, extended, dpi);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void Window::CentreOver(HWND over) const { CentreWindowOver(handle_, over); }

void CentreWindowOver(HWND window, HWND over) {
  RECT area{};
  if (over != nullptr && ::IsWindowVisible(over) && !::IsIconic(over)) {
    ::GetWindowRect(over, &area);
  } else {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    area = monitor.rcWork;
  }
  RECT own{};
  ::GetWindowRect(window, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  ::SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return Default(message, wParam, lParam);
}

LRESULT Window::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefDlgProcW(handle_, message, wParam, lParam);
}

LRESULT CALLBACK Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Window*>(::GetWindowLongPtrW(window, DWLP_USER));
  if (message == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Set before OnMessage is called, as Create is still running inside the derived constructor:
    // the derived OnMessage can use the handle, but its controls do not exist yet.
    self->handle_ = window;
    ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
  }
  if (self == nullptr) return ::DefDlgProcW(window, message, wParam, lParam);
  const LRESULT result = self->OnMessage(message, wParam, lParam);
  // Done last, since the default handling of WM_NCDESTROY still needs the handle. OnMessage must
  // not delete the object, which is used after it returns.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, DWLP_USER, 0);
    self->handle_ = nullptr;
  }
  return result;
}

bool HandleNextMessage() {
  MSG message{};
  const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
  // GetMessageW has removed the quit message, so it is posted again: each modal loop ends in turn,
  // and RunMessageLoop takes it out at last for the exit status.
  if (got == 0) {
    ::PostQuitMessage(static_cast<int>(message.wParam));  // for the outermost loop
    return false;
  }
  // A failure posts nothing; RunMessageLoop then returns 1 unless a quit message is waiting.
  if (got == -1) return false;
  // A key goes to the control with the focus, so its top-level window is looked up for
  // IsDialogMessageW; thread messages have no window and skip this.
  HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (root != nullptr && IsProgramWindow(root) && ::IsDialogMessageW(root, &message)) return true;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
  return true;
}

int RunMessageLoop() {
  while (HandleNextMessage()) {
  }
  MSG quit{};
  return ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) ? static_cast<int>(quit.wParam)
                                                                     : 1;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  // The reported length can exceed the real one, so the text is cut to what was copied; an empty
  // window text gives an empty string.
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace pelavoro::win32
