// Pelavoro on Windows: start-up creates the main window, then the hidden
// subject prefix dialog (which reads the prefix settings), and runs the
// event loop until the person ends the program. A log named on the command
// line (as Explorer's "Open with" does) is converted once the window shows.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <exception>
#include <filesystem>
#include <memory>

#include "file/PathText.h"
#include "platform/DesktopFolder.h"
#include "platform/FolderOpener.h"
#include "platform/ProgramFile.h"
#include "report/RunReport.h"
#include "settings/Settings.h"
#include "win32/Boxes.h"
#include "win32/Unit1.h"
#include "win32/Unit2.h"

namespace {

struct ComApartment {
  ComApartment() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE); }
  ~ComApartment() { ::CoUninitialize(); }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
};

struct ArgumentsFree {
  void operator()(wchar_t** arguments) const { ::LocalFree(arguments); }
};

// The manual beside the program, else (a program run from its build
// folder) the one in the sources.
std::filesystem::path ManualPath() {
  const std::filesystem::path beside = pelavoro::ProgramFilePath().parent_path() / "manual-ja.html";
  std::error_code unknown;
  return std::filesystem::exists(beside, unknown) ? beside
                                                  : std::filesystem::path(PELAVORO_SOURCE_MANUAL);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  using namespace pelavoro;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
  const ComApartment com;  // the open dialog and the shell need it
  const std::wstring title = WideOfUtf8(ApplicationTitle(PathText(ProgramFilePath())));
  try {
    const Settings settings(FindSettingsFile());
    const std::unique_ptr<DesktopFolder> desktop = SystemDesktopFolder();
    const std::unique_ptr<FolderOpener> folderOpener = SystemFolderOpener();
    win32::Owner owner;
    win32::TaskDialogPresenter presenter(title, owner);
    win32::OpenFileChooser fileChooser(owner);
    win32::DialogRunProgress progress(title, owner);

    win32::TForm1 Form1(
        {settings, *desktop, *folderOpener, presenter, fileChooser, progress, ManualPath()},
        ::LoadIconW(instance, MAKEINTRESOURCEW(1)));
    owner.SetMainWindow(Form1.Handle());
    win32::TPrefixDlg PrefixDlg(settings, presenter);
    Form1.AttachPrefixDialog(PrefixDlg);

    ::ShowWindow(Form1.Handle(), showCommand);
    ::UpdateWindow(Form1.Handle());
    int count = 0;
    const std::unique_ptr<wchar_t*, ArgumentsFree> arguments(
        ::CommandLineToArgvW(::GetCommandLineW(), &count));
    std::vector<std::filesystem::path> logs;
    for (int i = 1; arguments && i < count; ++i) logs.emplace_back(arguments.get()[i]);
    if (!logs.empty()) Form1.ConvertOnceShown(std::move(logs));
    return win32::RunMessageLoop();
  } catch (const std::exception& failure) {
    ::MessageBoxW(nullptr, WideOfUtf8(failure.what()).c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    return kExitInternalError;
  }
}
