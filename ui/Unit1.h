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

class TForm1 : public QMainWindow, public ConversionOwner {
  Q_OBJECT

 public:
  explicit TForm1(const MainWindowServices& services);
  // The prefix dialog is created after the main window, as at start-up.
  void AttachPrefixDialog(TPrefixDlg& prefixDialog) { PrefixDlg = &prefixDialog; }

  QMenuBar* const MainMenu1;
  QMenu* const File1;
  QAction* const Open1;
  QAction* const N1;
  QAction* const Exit1;
  QMenu* const O1;
  QAction* const SubjectPrefix;
  QMenu* const About1;
  QAction* const About2;
  QLabel* const Label1;
  QLabel* const Label2;
  QLabel* const Label3;
  QLabel* const Label4;
  QPushButton* const Button1;
  QPushButton* const Button2;
  TOpenDialog OpenDialog1;

  void Button1Click();
  void Button2Click();
  void Open1Click();
  void Exit1Click();
  void SubjectPrefixClick();
  void About2Click();

  // What a conversion run asks of its owner.
  void ShowMessage(std::string_view message) override;
  void OpenFolder(const std::filesystem::path& folder) override;
  void EndProgram() override;

 signals:
  // A conversion hit an I/O failure; the program is to end.
  void programEndRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  template <typename Handler>
  void Connect(QAction* action, Handler handler);

  MainWindowServices services_;
  TPrefixDlg* PrefixDlg = nullptr;
};

}  // namespace pelavoro
