// Pelavoro: the desktop program. Start-up creates the main window, then the
// hidden subject prefix dialog (which reads the prefix settings), and runs
// the event loop until the person ends the program.

#include <QApplication>

#include "platform/DesktopFolder.h"
#include "platform/FolderOpener.h"
#include "platform/ProgramFile.h"
#include "report/RunReport.h"
#include "settings/Settings.h"
#include "ui/Dialogs.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString title =
      QString::fromStdString(pelavoro::ApplicationTitle(pelavoro::ProgramFilePath().native()));
  QApplication::setApplicationName(title);

  const pelavoro::Settings settings(pelavoro::FindSettingsFile());
  const pelavoro::XdgDesktopFolder desktop;
  const pelavoro::XdgFolderOpener folderOpener;
  pelavoro::QtMessagePresenter presenter(title);
  pelavoro::QtFileChooser fileChooser;

  pelavoro::TForm1 Form1({settings, desktop, folderOpener, presenter, fileChooser});
  QObject::connect(&Form1, &pelavoro::TForm1::programEndRequested, &application,
                   [] { QCoreApplication::exit(pelavoro::kExitIoFailure); });
  pelavoro::TPrefixDlg PrefixDlg(settings, presenter);
  Form1.AttachPrefixDialog(PrefixDlg);

  Form1.show();
  return QApplication::exec();
}
