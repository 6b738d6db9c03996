// The boxes, the open dialog and the progress dialog of Windows, behind the
// flow's small interfaces.
#pragma once

#include <windows.h>

#include <string>

#include "flow/FrontEnd.h"

namespace pelavoro::win32 {

// The window a box or dialog opens over: the program's active window, else
// the main window.
class Owner {
 public:
  void SetMainWindow(HWND mainWindow) { main_ = mainWindow; }
  HWND Window() const;
  HWND MainWindow() const { return main_; }

 private:
  HWND main_ = nullptr;
};

// What a task dialog is given to show: the message as it reads ("&&" of
// the message dialect as "&", CR LF as a new line) and the reason as it is.
struct BoxTexts {
  std::wstring content;
  std::wstring details;
};
BoxTexts BoxTextsOf(std::string_view message, std::string_view detail);

// Task dialogs with the application title as caption and one OK button;
// the reason of a failure is in the expandable details.
class TaskDialogPresenter : public MessagePresenter {
 public:
  TaskDialogPresenter(std::wstring title, const Owner& owner)
      : title_(std::move(title)), owner_(owner) {}
  void ShowMessage(std::string_view message, std::string_view detail = {}) override;
  void ShowError(std::string_view message, std::string_view detail = {}) override;

 private:
  void Show(std::string_view message, std::string_view detail, bool error);

  std::wstring title_;
  const Owner& owner_;
};

// The system's open dialog (GetOpenFileNameW).
class OpenFileChooser : public FileChooser {
 public:
  explicit OpenFileChooser(const Owner& owner) : owner_(owner) {}
  std::vector<std::filesystem::path> ChooseLogFiles(const FileChoice& choice) override;

 private:
  const Owner& owner_;
};

// The main window closed to input while a run goes on, the wait cursor, and
// after half a second a progress dialog with Cancel centred over it.
class DialogRunProgress : public RunProgress {
 public:
  DialogRunProgress(std::wstring title, const Owner& owner)
      : title_(std::move(title)), owner_(owner) {}
  void Wait(RunWatch& run) override;

 private:
  std::wstring title_;
  const Owner& owner_;
};

}  // namespace pelavoro::win32
