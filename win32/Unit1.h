// The main window on Windows: four navy lines on what the program does, a
// button that starts a conversion, one that ends the program, the menu bar,
// and logs dropped on it.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "flow/ProgramFlow.h"
#include "win32/Window.h"

namespace pelavoro::win32 {

class TPrefixDlg;

// Control and menu item identifiers, as tests find them too.
enum Form1Id : int {
  kLabel1 = 111,
  kLabel2,
  kLabel3,
  kLabel4,
  kButton1 = 121,
  kButton2,
  kOpen1 = 201,
  kExit1,
  kSubjectPrefix,
  kOutputForm,
  kHelp1,
  kAbout2,
  kRecentLog1 = 231,  // up to kRecentLogCount of them
};

class TForm1 : public Window, private ProgramEnd {
 public:
  TForm1(const ProgramServices& services, HICON icon);
  ~TForm1() override;
  // The prefix dialog is created after the main window, as at start-up.
  void AttachPrefixDialog(TPrefixDlg& prefixDialog);
  // Converts `logs` once the window shows (logs named on the command line).
  void ConvertOnceShown(std::vector<std::filesystem::path> logs);

  HMENU MainMenu1 = nullptr;
  HMENU File1 = nullptr;
  HMENU O1 = nullptr;
  HMENU About1 = nullptr;
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND Label3 = nullptr;
  HWND Label4 = nullptr;
  HWND Button1 = nullptr;
  HWND Button2 = nullptr;

  void Button1Click() { flow_.Button1Click(); }
  void Button2Click() { flow_.RequestEnd(); }
  void Open1Click() { Button1Click(); }
  void Exit1Click() { Button2Click(); }
  void SubjectPrefixClick() { flow_.SubjectPrefixClick(); }
  void OutputFormClick();
  void Help1Click() { flow_.Help1Click(); }
  void About2Click() { flow_.About2Click(Utf8OfWide(TextOf(Handle()))); }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void EndProgram(int exitStatus) override;
  void CreateMenus();
  void CreateControls();
  // Places the controls and sets their font for the window's dpi.
  void Layout();
  void OnCommand(int id);
  void OnDropFiles(HDROP drop);
  // The logs converted last, after the File menu's own items.
  void ShowRecentLogs();
  // The four lines for the stored output form, fitted to their font.
  void ShowDescription();

  ProgramServices services_;
  ProgramFlow flow_;
  FontHandle font_;
  std::vector<std::filesystem::path> logsOnceShown_;
  std::vector<std::filesystem::path> recentLogs_;  // as the menu shows them
};

}  // namespace pelavoro::win32
