// Pelavoro: the desktop program. Start-up creates the main window, then the
// hidden subject prefix dialog (which reads the prefix settings), and runs
// the event loop until the person ends the program. A log named on the
// command line (as a desktop's "Open with" does) is converted once the
// window shows.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "file/PathText.h"
#include "platform/DesktopFolder.h"
#include "platform/FolderOpener.h"
#include "platform/MessageLanguage.h"
#include "platform/ProgramFile.h"
#include "qt/Dialogs.h"
#include "qt/Unit1.h"
#include "qt/Unit2.h"
#include "report/RunReport.h"
#include "settings/Settings.h"

namespace {

constexpr std::string_view kUsage =
    "usage: Pelavoro [LOG|FOLDER...]\n"
    "       Pelavoro --help | --version\n"
    "Converts the logs and folders of logs, when given, once the window shows.\n";
constexpr std::string_view kJapaneseUsage =
    "使い方: Pelavoro [ログ|フォルダ...]\n"
    "        Pelavoro --help | --version\n"
    "ログやログのフォルダを指定すると, ウィンドウが出てから変換します.\n";

// The usage in the language of the person's locale, as pelavoro-convert
// says its reasons.
std::string_view Usage() {
  return pelavoro::MessageLanguage() == pelavoro::Language::Japanese ? kJapaneseUsage : kUsage;
}

// The manual as installed beside the program's share/ folder, else (a
// program run from its build folder) the one in the sources.
std::filesystem::path ManualPath() {
  const std::filesystem::path installed = pelavoro::ProgramFilePath().parent_path() / ".." /
                                          "share" / "doc" / "pelavoro" / "manual-ja.html";
  std::error_code unknown;
  return std::filesystem::exists(installed, unknown)
             ? installed.lexically_normal()
             : std::filesystem::path(PELAVORO_SOURCE_MANUAL);
}

// Qt's own options, which QApplication takes out of the arguments; those
// that take a value take the next argument with them.
bool IsQtOption(std::string_view argument, bool& takesValue) {
  if (argument.starts_with("--")) argument.remove_prefix(1);
  if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
    argument = argument.substr(0, equals);
    takesValue = false;
  } else {
    takesValue = true;
  }
  for (const std::string_view option :
       {"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
        "-qwindowicon", "-qwindowtitle", "-session", "-display", "-geometry", "-title", "-style",
        "-stylesheet", "-name", "-visual", "-qmljsdebugger"}) {
    if (argument == option) return true;
  }
  takesValue = false;
  for (const std::string_view option :
       {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"}) {
    if (argument == option) return true;
  }
  return false;
}

// The first argument that is an option of neither the program nor Qt, if
// any: a mistake, said before a display is looked for.
std::string_view UnknownOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    bool takesValue = false;
    if (IsQtOption(argument, takesValue)) {
      if (takesValue) ++i;
      continue;
    }
    if (argument.starts_with('-') && argument != "-" && argument != "--") return argument;
    return {};
  }
  return {};
}

int SayUnknownOption(std::string_view option) {
  const bool japanese = pelavoro::MessageLanguage() == pelavoro::Language::Japanese;
  const std::string_view usage = Usage();
  std::fprintf(stderr,
               japanese ? "Pelavoro: %.*s は不明なオプションです\n%.*s"
                        : "Pelavoro: unknown option %.*s\n%.*s",
               static_cast<int>(option.size()), option.data(), static_cast<int>(usage.size()),
               usage.data());
  return pelavoro::kExitUsage;
}

// While QApplication looks for the display: when there is none to connect
// to, Qt would abort with its own English advice to reinstall; the person
// is told instead, in their language, and the program ends (EX_UNAVAILABLE).
// The display plugins' own warnings on the way are not shown; every other
// message is, as Qt shows it.
constexpr int kExitNoDisplay = 69;

void StartUpMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const std::string_view category = context.category != nullptr ? context.category : "";
  if (type == QtFatalMsg) {
    const bool japanese = pelavoro::MessageLanguage() == pelavoro::Language::Japanese;
    std::fputs(japanese ? "Pelavoro: ウィンドウを表示する画面に接続できません"
                          " (DISPLAY か WAYLAND_DISPLAY を確かめてください)\n"
                        : "Pelavoro: cannot connect to a display to show the window on"
                          " (see DISPLAY or WAYLAND_DISPLAY)\n",
               stderr);
    std::fflush(stderr);
    std::_Exit(kExitNoDisplay);
  }
  if (category.starts_with("qt.qpa")) return;
  std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  // Asked from a terminal: answered there, without a window (nor a display).
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") {
      const std::string_view usage = Usage();
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : pelavoro::kExitIoFailure;
    }
    if (argument == "--version") {
      std::fputs("Pelavoro " PELAVORO_VERSION "\n", stdout);
      return std::fflush(stdout) == 0 ? 0 : pelavoro::kExitIoFailure;
    }
  }
  if (const std::string_view option = UnknownOption(argc, argv); !option.empty()) {
    return SayUnknownOption(option);
  }
  qInstallMessageHandler(StartUpMessages);
  QApplication application(argc, argv);
  qInstallMessageHandler(nullptr);
  // Qt has taken its own options out of argv; any other option is a
  // mistake, said before a window shows. The names are taken as the bytes
  // they are: a log or folder named in Shift_JIS (an old CD's) is found,
  // where Qt's decoded arguments would have lost its name.
  std::vector<std::filesystem::path> logs;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (i == 1 && argument == "--") continue;
    if (i == 1 && argument.starts_with('-') && argument != "-") return SayUnknownOption(argument);
    logs.emplace_back(argument);
  }
  const QString title = QString::fromStdString(
      pelavoro::ApplicationTitle(pelavoro::PathText(pelavoro::ProgramFilePath())));
  QApplication::setApplicationName(title);
  // The desktop entry it belongs to (the taskbar groups by it on Wayland).
  QGuiApplication::setDesktopFileName(QStringLiteral("pelavoro"));
  // Every text of the program is Japanese; Qt's own (the file dialog's
  // buttons, say) is made so too, whatever the locale.
  QTranslator qtTexts;
  if (qtTexts.load(QStringLiteral("qtbase_ja"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTexts);
  }
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  pelavoro::UseDesignedTypeface();

  const pelavoro::Settings settings(pelavoro::FindSettingsFile());
  const std::unique_ptr<pelavoro::DesktopFolder> desktop = pelavoro::SystemDesktopFolder();
  const std::unique_ptr<pelavoro::FolderOpener> folderOpener = pelavoro::SystemFolderOpener();
  pelavoro::QtMessagePresenter presenter(title);
  pelavoro::QtFileChooser fileChooser;
  pelavoro::QtRunProgress progress;

  pelavoro::TForm1 Form1(
      {settings, *desktop, *folderOpener, presenter, fileChooser, progress, ManualPath()});
  QObject::connect(&Form1, &pelavoro::TForm1::programEndRequested, &application,
                   [](int exitStatus) { QCoreApplication::exit(exitStatus); });
  pelavoro::TPrefixDlg PrefixDlg(settings, presenter);
  Form1.AttachPrefixDialog(PrefixDlg);

  Form1.show();
  if (!logs.empty()) {
    // Once the window manager has placed the window: the boxes of the run
    // centre over it, not over a window the screen does not show yet.
    auto* placed = new QTimer(&Form1);
    int waited = 0;
    QObject::connect(placed, &QTimer::timeout, &Form1, [&Form1, logs, placed, waited]() mutable {
      waited += 20;
      const QWindow* window = Form1.windowHandle();
      if (waited < 3000 && (window == nullptr || !window->isExposed())) return;
      placed->deleteLater();
      placed->stop();
      Form1.ConvertGivenLogs(logs);
    });
    placed->start(20);
  }
  return QApplication::exec();
}
