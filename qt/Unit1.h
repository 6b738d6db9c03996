// The main window: four lines on what the program does, a button that
// starts a conversion, one that ends the program, and the menu bar.
#pragma once

#include <QMainWindow>

#include <filesystem>
#include <string>

#include "flow/ProgramFlow.h"
#include "qt/Dialogs.h"
#include "qt/OutputFormDialog.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace pelavoro {

class TPrefixDlg;

// What the main window works with; the program passes the real services,
// tests pass stand-ins.
using MainWindowServices = ProgramServices;

class TForm1 : public QMainWindow, private ProgramEnd {
  Q_OBJECT

 public:
  explicit TForm1(const MainWindowServices& services);
  // The prefix dialog is created after the main window, as at start-up.
  void AttachPrefixDialog(TPrefixDlg& prefixDialog);

  QMenuBar* MainMenu1 = nullptr;
  QMenu* File1 = nullptr;
  QAction* Open1 = nullptr;
  QAction* N1 = nullptr;
  QAction* Exit1 = nullptr;
  QMenu* O1 = nullptr;
  QAction* SubjectPrefix = nullptr;
  QAction* OutputForm = nullptr;
  QMenu* About1 = nullptr;
  QAction* Help1 = nullptr;
  QAction* About2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  TOutputFormDlg* OutputFormDlg = nullptr;

  void Button1Click() { flow_.Button1Click(); }
  void Button2Click() { flow_.RequestEnd(); }
  void Open1Click() { Button1Click(); }
  void Exit1Click() { Button2Click(); }
  void SubjectPrefixClick() { flow_.SubjectPrefixClick(); }
  void OutputFormClick();
  // Converts a log given otherwise than through the file chooser (dropped
  // on the window, or named on the command line) as if it had been chosen.
  void ConvertGivenLog(const std::filesystem::path& logPath) { flow_.ConvertGivenLog(logPath); }
  void ConvertGivenLogs(const std::vector<std::filesystem::path>& paths) {
    flow_.ConvertGivenLogs(paths);
  }
  void Help1Click() { flow_.Help1Click(); }
  void About2Click();

 signals:
  // The program is to end with `exitStatus` (an I/O failure ends it with 3).
  void programEndRequested(int exitStatus);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void EndProgram(int exitStatus) override;
  void createMenus();
  void createControls();
  void createConnections();
  // The four lines for the stored output form.
  void ShowDescription();
  // The logs converted last, after the File menu's own items.
  void ShowRecentLogs();

  MainWindowServices services_;
  ProgramFlow flow_;
  bool ending_ = false;
  QList<QAction*> recentLogs_;
};

}  // namespace pelavoro
