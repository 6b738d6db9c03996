/*
 * Puts the program's messages, log choice and run feedback on screen through Qt widgets. Message
 * text passes through the display helpers and FromUtf8 before a box shows it, while paths cross to
 * and from Qt as UTF-16. Boxes and the file chooser block until answered; the progress display
 * instead lives on calls from the running work: Start, repeated Update, then Finish.
 */
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFont>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>

#include <algorithm>

#include "report/MessageText.h"
#include "ui/FileChooserFilter.h"

namespace pelavoro {

std::filesystem::path PathOfText(const QString& text) {
  return std::filesystem::path(text.toStdU16String());
}

QString TextOfPath(const std::filesystem::path& path) {
  return QString::fromStdU16String(path.u16string());
}

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ShowBox(const QString& title, QMessageBox::Icon icon, const std::string& shown,
             std::string_view detail) {
  QMessageBox box(icon, title, FromUtf8(shown), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);  // log and path text is never markup
  if (!detail.empty()) box.setDetailedText(FromUtf8(detail));
  box.setEscapeButton(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

}  // namespace

void QtMessagePresenter::ShowMessage(std::string_view message, std::string_view detail) {
  ShowBox(title_, QMessageBox::NoIcon, DisplayedMessage(message), detail);
}

void QtMessagePresenter::ShowError(std::string_view message, std::string_view detail) {
  ShowBox(title_, QMessageBox::Critical, DisplayedMessage(ErrorBoxMessage(message)), detail);
}

void ConfigureLogFileDialog(QFileDialog& dialog, const FileChoice& choice) {
  // Qt's own dialog, so that the "all files" entry below can be honoured.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(FromUtf8(kAllFilesFilterText));
  if (!choice.startFolder.empty()) {
    dialog.setDirectory(TextOfPath(choice.startFolder));
  }
  if (!choice.preselected.empty()) {
    // Comes after setDirectory because selecting a full path also moves the dialog to that file's
    // folder, so the last choice wins over the start folder.
    dialog.selectFile(TextOfPath(choice.preselected));
  }
  // The entry reads "(*.*)" as people know it, but must match files
  // without a dot too.
  if (auto* model = dialog.findChild<QFileSystemModel*>()) {
    // Must follow setNameFilter, which puts the entry's own pattern into the model. The model
    // exists only because the native dialog was switched off first.
    model->setNameFilters({FromUtf8(kAllFilesPattern)});
  }
}

std::optional<std::filesystem::path> QtFileChooser::ChooseLogFile(QWidget* parent,
                                                                  const FileChoice& choice) {
  QFileDialog dialog(parent);
  ConfigureLogFileDialog(dialog, choice);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return PathOfText(dialog.selectedFiles().constFirst());
}

QString LabelText(std::string_view text) { return FromUtf8(DisplayedMessage(text)); }

QFont DesignedFont(int pixelHeight) {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("Noto Sans CJK JP"),
                    QStringLiteral("Noto Sans JP"), QStringLiteral("IPAPGothic")});
  font.setPixelSize(pixelHeight);
  return font;
}

struct QtRunProgress::State {
  QWidget* parent = nullptr;
  QElapsedTimer clock;
  // Owned here although it also has a Qt parent, so Finish must run before that parent is
  // destroyed.
  std::unique_ptr<QProgressDialog> dialog;
  bool cursorSet = false;
};

QtRunProgress::QtRunProgress() : state_(std::make_unique<State>()) {}

QtRunProgress::~QtRunProgress() { Finish(); }

// Pushes one override cursor, and the flag remembers just one, so each Start needs a Finish before
// the next.
void QtRunProgress::Start(QWidget* parent) {
  state_->parent = parent;
  state_->clock.start();
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  state_->cursorSet = true;
}

bool QtRunProgress::Update(std::uint64_t read, std::uint64_t size) {
  constexpr int kSteps = 1000;
  if (!state_->dialog && state_->clock.elapsed() > 500) {
    state_->dialog =
        std::make_unique<QProgressDialog>(QStringLiteral("ログファイルを変換しています..."),
                                          QStringLiteral("キャンセル"), 0, kSteps, state_->parent);
    state_->dialog->setObjectName(QStringLiteral("ProgressDlg"));
    state_->dialog->setWindowModality(Qt::WindowModal);
    state_->dialog->setMinimumDuration(0);
    // With auto reset on, reaching 1000 would reset the dialog and clear its cancelled state
    // before the run has ended.
    state_->dialog->setAutoReset(false);
    state_->dialog->setAutoClose(false);
    state_->dialog->show();
  }
  if (state_->dialog) {
    // An endless log (a pipe) has no size: the bar then only moves.
    const std::uint64_t share =
        size > 0 ? std::min<std::uint64_t>(read, size) * kSteps / size : read / (1 << 20) % kSteps;
    // With a size, 300 of 1200 bytes gives 250. Without one, each MiB is a step and the bar wraps:
    // 1003 MiB gives 3.
    state_->dialog->setValue(static_cast<int>(share));
    // Delivers the Cancel click and repaints, so the answer below is current; a caller that rarely
    // calls Update makes Cancel slow to react.
    QCoreApplication::processEvents();
    return !state_->dialog->wasCanceled();
  }
  return true;
}

// Harmless when repeated or without a Start: the flag lets the cursor be restored once, so the
// destructor can call this after a normal end.
void QtRunProgress::Finish() {
  state_->dialog.reset();
  if (state_->cursorSet) QGuiApplication::restoreOverrideCursor();
  state_->cursorSet = false;
}

}  // namespace pelavoro
