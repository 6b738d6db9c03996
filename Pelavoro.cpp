// Pelavoro: the desktop program. Start-up creates the main window, then the
// hidden subject prefix dialog (which reads the prefix settings), and runs
// the event loop until the person ends the program. A log named on the
// command line (as a desktop's "Open with" does) is converted once the
// window shows.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <filesystem>
#include <memory>

#include "file/PathText.h"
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
  const QString title = QString::fromStdString(
      pelavoro::ApplicationTitle(pelavoro::PathText(pelavoro::ProgramFilePath())));
  QApplication::setApplicationName(title);
  // Every text of the program is Japanese; Qt's own (the file dialog's
  // buttons, say) is made so too, whatever the locale.
  QTranslator qtTexts;
  if (qtTexts.load(QStringLiteral("qtbase_ja"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTexts);
  }
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));

  const pelavoro::Settings settings(pelavoro::FindSettingsFile());
  const std::unique_ptr<pelavoro::DesktopFolder> desktop = pelavoro::SystemDesktopFolder();
  const std::unique_ptr<pelavoro::FolderOpener> folderOpener = pelavoro::SystemFolderOpener();
  pelavoro::QtMessagePresenter presenter(title);
  pelavoro::QtFileChooser fileChooser;
  pelavoro::QtRunProgress progress;

  pelavoro::TForm1 Form1({settings, *desktop, *folderOpener, presenter, fileChooser, progress});
  QObject::connect(&Form1, &pelavoro::TForm1::programEndRequested, &application,
                   [] { QCoreApplication::exit(pelavoro::kExitIoFailure); });
  pelavoro::TPrefixDlg PrefixDlg(settings, presenter);
  Form1.AttachPrefixDialog(PrefixDlg);

  Form1.show();
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) {
    const std::filesystem::path log = pelavoro::PathOfText(arguments.at(1));
    QTimer::singleShot(0, &Form1, [&Form1, log] { Form1.ConvertGivenLog(log); });
  }
  return QApplication::exec();
}
