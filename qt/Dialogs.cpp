#include "qt/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <memory>

#include "file/PathText.h"
#include "flow/FileChooserFilter.h"
#include "flow/RunWatch.h"
#include "qt/BoxText.h"
#include "qt/OtherNamesDialog.h"
#include "report/MessageText.h"
#include "text/Utf8.h"

namespace pelavoro {

std::filesystem::path PathOfText(const QString& text) {
  return std::filesystem::path(text.toStdU16String());
}

QString TextOfPath(const std::filesystem::path& path) {
  // Bytes that are no UTF-8 (a Shift_JIS name) cannot be text of Qt's: they
  // are never thrown at, only shown as what they decode to.
  const std::string text = PathText(path);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Said under Qt's file dialog where names it cannot list are.
constexpr std::string_view kOtherNamesText =
    "このフォルダには名前が Shift_JIS などのファイルがあり, 上の一覧には出ません.";
constexpr std::string_view kOtherNamesButtonText = "Shift_JIS の名前から選ぶ(&J)...";

void ShowBox(const QString& title, QMessageBox::Icon icon, const std::string& shown,
             std::string_view detail) {
  QWidget* const owner = OwnerWindow();
  QMessageBox box(icon, title, QString(), QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);  // log and path text is never markup
  // Lines break where a reader expects, at half the screen's width: never
  // inside a word or a path. The label is made as wide as the longest line,
  // so that the box's own wrapping does not break them again.
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 1000;
  const int width = std::min(screenWidth / 2, 500);
  // Only a path wider than the box can be breaks, after a "/".
  const int widest = screenWidth - 120;
  const QFontMetrics metrics(box.font());
  const auto widestLine = [](const QString& lines, const QFontMetrics& metrics) {
    int longest = 0;
    for (const QString& line : lines.split(u'\n')) {
      longest = std::max(longest, metrics.horizontalAdvance(line));
    }
    return longest;
  };
  const QString text = WrappedBoxText(FromUtf8(shown), metrics, width, widest);
  box.setText(text);
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    label->setMinimumWidth(std::min(widestLine(text, metrics) + 2, widest));
  }
  if (!detail.empty()) {
    // The details break as the text does, and their area is as wide as
    // their longest line, so that it does not break a path again.
    const QString details = WrappedBoxText(FromUtf8(detail), metrics, width, widest);
    box.setDetailedText(details);
    if (auto* area = box.findChild<QTextEdit*>()) {
      area->setLineWrapMode(QTextEdit::NoWrap);
      const int longest = widestLine(details, QFontMetrics(area->font()));
      const int margins =
          2 * (area->frameWidth() + static_cast<int>(area->document()->documentMargin())) +
          area->verticalScrollBar()->sizeHint().width();
      area->setMinimumWidth(std::min(longest + margins + 2, widest));
    }
  }
  box.setEscapeButton(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

QWidget* ShownMainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && qobject_cast<QMainWindow*>(window) != nullptr) return window;
  }
  return nullptr;
}

}  // namespace

QWidget* OwnerWindow() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  // Not yet active (a run started from the command line): the main window.
  return ShownMainWindow();
}

void QtMessagePresenter::ShowMessage(std::string_view message, std::string_view detail) {
  ShowBox(title_, QMessageBox::NoIcon, DisplayedMessage(message), detail);
}

void QtMessagePresenter::ShowError(std::string_view message, std::string_view detail) {
  ShowBox(title_, QMessageBox::Critical, DisplayedMessage(ErrorBoxMessage(message)), detail);
}

void ConfigureLogFileDialog(QFileDialog& dialog, const FileChoice& choice) {
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Several logs may be chosen at once.
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // The open dialog's usual title; a desktop's own dialog would show none.
  dialog.setWindowTitle(QFileDialog::tr("Open"));
  // A folder whose name is no UTF-8 cannot be shown: the nearest above it
  // that can (the names below it are offered otherwise).
  if (!choice.startFolder.empty()) {
    dialog.setDirectory(TextOfPath(NearestTextFolder(choice.startFolder)));
  }
  if (!choice.preselected.empty() && IsValidUtf8(PathText(choice.preselected))) {
    dialog.selectFile(TextOfPath(choice.preselected));
  }
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (model == nullptr) {
    // The desktop's own dialog (its platform theme or the portal) matches
    // the entry's pattern as written, so the entry names the one that
    // matches every file.
    dialog.setNameFilter(FromUtf8(kDesktopAllFilesFilterText));
    return;
  }
  // Qt's own dialog: the entry reads "(*.*)" as people know it, but must
  // match files without a dot too.
  dialog.setNameFilter(FromUtf8(kAllFilesFilterText));
  model->setNameFilters({FromUtf8(kAllFilesPattern)});
  // Names, sizes and dates readable at the first size: the detail view, the
  // name taking the room the others leave, they as wide as their text.
  dialog.setViewMode(QFileDialog::Detail);
  dialog.resize(760, 460);
  if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    details->setItemDelegate(new FileColumnsInJapanese(details));
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

namespace {

// Qt's own dialog lists no name that is not UTF-8: where a folder holds one
// (or is one), a line under the list says so, and its button lists the
// folder by the names' own bytes; the files chosen there are the choice.
void OfferOtherNames(QFileDialog& dialog, const std::filesystem::path& startFolder,
                     std::vector<std::filesystem::path>& chosen) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (grid == nullptr || dialog.findChild<QFileSystemModel*>() == nullptr) return;
  auto* said = new QLabel(FromUtf8(kOtherNamesText), &dialog);
  said->setObjectName(QStringLiteral("OtherNamesLabel"));
  auto* button = new QPushButton(FromUtf8(kOtherNamesButtonText), &dialog);
  button->setObjectName(QStringLiteral("OtherNamesBtn"));
  button->setAutoDefault(false);
  auto* row = new QHBoxLayout;
  row->addWidget(said, 1);
  row->addWidget(button);
  grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());
  // The folder the names come from: the one the dialog shows, or at the
  // start one it could not show.
  auto folder =
      std::make_shared<std::filesystem::path>(PathOfText(dialog.directory().absolutePath()));
  if (!startFolder.empty() && !IsValidUtf8(PathText(startFolder))) *folder = startFolder;
  const auto showIfAny = [said, button, folder] {
    const bool any = !IsValidUtf8(PathText(*folder)) || HoldsOtherNames(*folder);
    said->setVisible(any);
    button->setVisible(any);
  };
  QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                   [folder, showIfAny](const QString& shown) {
                     *folder = PathOfText(shown);
                     showIfAny();
                   });
  showIfAny();
  QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &chosen, folder] {
    TOtherNamesDlg names(*folder, &dialog);
    if (names.exec() != QDialog::Accepted) return;
    chosen = names.Chosen();
    static_cast<QDialog&>(dialog).done(QDialog::Accepted);
  });
}

}  // namespace

std::vector<std::filesystem::path> QtFileChooser::ChooseLogFiles(const FileChoice& choice) {
  QFileDialog dialog(OwnerWindow());
  ConfigureLogFileDialog(dialog, choice);
  std::vector<std::filesystem::path> chosen;
  OfferOtherNames(dialog, choice.startFolder, chosen);
  if (dialog.exec() != QDialog::Accepted) return {};
  if (!chosen.empty()) return chosen;
  for (const QString& file : dialog.selectedFiles()) chosen.push_back(PathOfText(file));
  return chosen;
}

QString FileColumnsInJapanese::ShownText(const QModelIndex& index) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(index.model());
  if (files != nullptr && index.column() == kTypeColumn && files->isDir(index)) {
    return QStringLiteral("フォルダ");
  }
  if (files != nullptr && index.column() == kSizeColumn && !files->isDir(index)) {
    const qint64 size = files->size(index);
    if (size < 1024) return QString::number(size) + QStringLiteral(" バイト");
    return QLocale(QLocale::Japanese, QLocale::Japan).formattedDataSize(size);
  }
  if (files != nullptr && index.column() == kDateColumn) {
    return QLocale(QLocale::Japanese, QLocale::Japan)
        .toString(files->lastModified(index), QLocale::ShortFormat);
  }
  return index.data().toString();
}

void FileColumnsInJapanese::initStyleOption(QStyleOptionViewItem* option,
                                            const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->text = ShownText(index);
}

QString LabelText(std::string_view text) { return FromUtf8(DisplayedMessage(text)); }

QFont DesignedFont(int pixelHeight) {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("Noto Sans CJK JP"),
                    QStringLiteral("Noto Sans JP"), QStringLiteral("IPAPGothic"),
                    QStringLiteral("VL PGothic")});
  font.setPixelSize(pixelHeight);
  return font;
}

void UseDesignedTypeface() { QApplication::setFont(DesignedFont(13)); }

namespace {

// The main window's controls and menus take no input while a run goes on.
// The window itself is not blocked by a modal dialog: its close box, Alt+F4
// and the window manager's close must still reach it to stop the run.
class MainWindowHeldBack {
 public:
  explicit MainWindowHeldBack(QMainWindow* window) : window_(window) {
    if (window_ == nullptr) return;
    for (QWidget* part : {window_->centralWidget(), window_->menuWidget()}) {
      if (part != nullptr && part->isEnabled()) {
        part->setEnabled(false);
        disabled_.append(part);
      }
    }
  }
  ~MainWindowHeldBack() {
    for (const QPointer<QWidget>& part : disabled_) {
      if (part) part->setEnabled(true);
    }
  }
  MainWindowHeldBack(const MainWindowHeldBack&) = delete;
  MainWindowHeldBack& operator=(const MainWindowHeldBack&) = delete;

 private:
  QPointer<QMainWindow> window_;
  QList<QPointer<QWidget>> disabled_;
};

}  // namespace

void QtRunProgress::Wait(RunWatch& run) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  struct Cursor {
    ~Cursor() { QGuiApplication::restoreOverrideCursor(); }
  } const cursor;
  QWidget* const mainWindow = ShownMainWindow();
  const MainWindowHeldBack heldBack(qobject_cast<QMainWindow*>(mainWindow));
  QEventLoop loop;
  run.WhenDone(
      [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
  // Half a second with input held back: most runs end before it.
  QTimer::singleShot(500, &loop, &QEventLoop::quit);
  if (!run.Done()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (run.Done()) return;

  constexpr int kSteps = 1000;
  QProgressDialog dialog(FromUtf8(kRunningText), FromUtf8(kCancelText), 0, kSteps,
                         mainWindow != nullptr ? mainWindow : OwnerWindow());
  dialog.setObjectName(QStringLiteral("ProgressDlg"));
  dialog.setWindowModality(Qt::NonModal);
  dialog.setMinimumDuration(0);
  dialog.setAutoReset(false);
  dialog.setAutoClose(false);
  QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&run] { run.RequestCancel(); });
  const auto showProgress = [&run, &dialog] {
    if (run.InFinalStage()) {
      // The log is read, the work goes on: a busy bar, and what it is.
      dialog.setRange(0, 0);
      const std::string_view stage = run.FinalStageText();
      dialog.setLabelText(FromUtf8(kRunningText) +
                          (stage.empty() ? QString() : u'\n' + FromUtf8(stage)));
      return;
    }
    if (run.LogSize() > 0) {
      if (dialog.maximum() != kSteps) dialog.setRange(0, kSteps);
      dialog.setValue(run.Share(kSteps));
      return;
    }
    // No size to measure against: a busy bar and the messages so far.
    dialog.setRange(0, 0);
    dialog.setLabelText(FromUtf8(kRunningText) + u'\n' + QString::number(run.MessagesWritten()) +
                        FromUtf8(kWrittenSoFarText));
  };
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, &dialog, showProgress);
  ticks.start(100);
  showProgress();
  dialog.show();
  while (!run.Done()) loop.exec();
  // A long run that ends while the person works elsewhere: the taskbar
  // asks for their attention until they come back to the window.
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
    QApplication::alert(ShownMainWindow());
  }
}

}  // namespace pelavoro
