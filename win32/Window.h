// The small base of the Windows front end: a window that owns its HWND and
// turns window messages into calls, controls made in one call with named
// arguments, and the GDI objects they use owned by RAII.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "file/PathText.h"
#include "flow/WindowDesign.h"

namespace pelavoro::win32 {

struct GdiObjectFree {
  void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectFree>;
using BrushHandle = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectFree>;

// A font of `pixelHeight` character height at `dpi`: the designed face
// first, then the Japanese faces Windows has, then the system's own.
FontHandle DesignedFont(int pixelHeight, UINT dpi);

// Pixels designed for 96 dots per inch at `dpi`.
inline int Scaled(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

// A place in the client area as designed (at 96 dpi).
struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

inline Place PlaceOf(const ControlDesign& design) {
  return {design.left, design.top, design.width, design.height};
}

struct ControlArgs {
  const wchar_t* kind = L"STATIC";  // the window class: BUTTON, EDIT, ...
  std::wstring text;
  int id = 0;
  Place place;
  DWORD style = 0;  // beyond WS_CHILD | WS_VISIBLE
  DWORD extendedStyle = 0;
};

// A top-level window of the program. Window messages come to OnMessage;
// what it leaves goes to the dialog manager's default, so that Tab, Enter,
// Esc and the default button behave as in any dialog.
class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return handle_; }
  UINT Dpi() const;
  // A control of this window at its designed place, in `font`.
  HWND AddControl(const ControlArgs& args, HFONT font);
  // Puts a control at its designed place for the window's dpi.
  void PlaceControl(HWND control, const Place& place) const;
  // The same, grown where its font's line or text needs more room than the
  // design gave (a substitute font); `indent` is room before the text, as a
  // check box's box takes.
  void PlaceFitted(HWND control, const Place& place, int indent = 0) const;
  // The window's outer size for a designed client size.
  SIZE OuterSize(int clientWidth, int clientHeight) const;
  // Centres the window on `over`, or on the screen's work area.
  void CentreOver(HWND over) const;

 protected:
  struct CreateArgs {
    std::wstring caption;
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD extendedStyle = 0;
    HWND owner = nullptr;
    int width = CW_USEDEFAULT;  // outer size; CW_USEDEFAULT lets the system choose
    int height = CW_USEDEFAULT;
    HMENU menu = nullptr;
    HICON icon = nullptr;
  };
  void Create(const CreateArgs& args);
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND handle_ = nullptr;
};

// Handles one window message, with the dialog keys for the program's own
// windows. False once the program is to end (WM_QUIT, which is put back
// for the outermost loop).
bool HandleNextMessage();

// The program's event loop; the exit status given to PostQuitMessage.
int RunMessageLoop();

// Centres `window` on `over` (when shown), or on the screen's work area.
void CentreWindowOver(HWND window, HWND over);

// Text of a window or control.
std::wstring TextOf(HWND window);

}  // namespace pelavoro::win32
