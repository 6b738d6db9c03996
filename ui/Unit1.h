// The main window: four lines on what the program does, a button that
// starts a conversion, one that ends the program, and the menu bar.
#pragma once

#include <QMainWindow>

#include <filesystem>
#include <string>

#include "conversion/ConvertLogFile.h"
#include "platform/DesktopFolder.h"
#include "platform/FolderOpener.h"
#include "settings/Settings.h"
#include "ui/Dialogs.h"
#include "ui/OutputFormDialog.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace pelavoro {

class TPrefixDlg;

// What the main window works with; the program passes the real services,
// tests pass stand-ins.
struct MainWindowServices {
  const Settings& settings;
  const DesktopFolder& desktop;
  const FolderOpener& folderOpener;
  MessagePresenter& presenter;
  FileChooser& fileChooser;
  RunProgress& progress;
};

// The open-file dialog's state between conversions.
class TOpenDialog {
 public:
  explicit TOpenDialog(FileChooser& chooser) : chooser_(chooser) {}
  // Shows the chooser; false when the person cancels.
  bool Execute(QWidget* parent);

  std::filesystem::path InitialDir;
  std::filesystem::path FileName;  // the path chosen last since start

 private:
  FileChooser& chooser_;
};

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(const MainWindowServices& services);
  // The prefix dialog is created after the main window, as at start-up.
  void AttachPrefixDialog(TPrefixDlg& prefixDialog) { PrefixDlg = &prefixDialog; }

  QMenuBar* MainMenu1 = nullptr;
  QMenu* File1 = nullptr;
  QAction* Open1 = nullptr;
  QAction* N1 = nullptr;
  QAction* Exit1 = nullptr;
  QMenu* O1 = nullptr;
  QAction* SubjectPrefix = nullptr;
  QAction* OutputForm = nullptr;
  QMenu* About1 = nullptr;
  QAction* About2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  TOpenDialog OpenDialog1;
  TOutputFormDlg* OutputFormDlg = nullptr;

  void Button1Click();
  void Button2Click();
  void Open1Click();
  void Exit1Click();
  void SubjectPrefixClick();
  void OutputFormClick();
  // Converts a log given otherwise than through the file chooser (dropped
  // on the window, or named on the command line) as if it had been chosen.
  void ConvertGivenLog(const std::filesystem::path& logPath);
  void About2Click();

 signals:
  // A conversion hit an I/O failure; the program is to end.
  void programEndRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void createMenus();
  void createControls();
  void createConnections();
  // Steps after the choice of a log: output folder, remembered folder, run.
  void ConvertChosenLog(const std::filesystem::path& logPath, const std::string& prefix);
  // Tells the person how the run went, as its report says.
  void ReportRun(const ConversionResult& result, const std::filesystem::path& outputFolder);

  MainWindowServices services_;
  TPrefixDlg* PrefixDlg = nullptr;
  bool endAfterDialog_ = false;  // the window was closed while the prefix dialog was shown
};

}  // namespace pelavoro
