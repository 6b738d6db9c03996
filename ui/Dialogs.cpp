#include "ui/Dialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>

#include "report/MessageText.h"
#include "ui/FileChooserFilter.h"

namespace pelavoro {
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
    dialog.setDirectory(QString::fromStdString(choice.startFolder.string()));
  }
  if (!choice.preselected.empty()) {
    dialog.selectFile(QString::fromStdString(choice.preselected.string()));
  }
  // The entry reads "(*.*)" as people know it, but must match files
  // without a dot too.
  if (auto* model = dialog.findChild<QFileSystemModel*>()) {
    model->setNameFilters({FromUtf8(kAllFilesPattern)});
  }
}

std::optional<std::filesystem::path> QtFileChooser::ChooseLogFile(QWidget* parent,
                                                                  const FileChoice& choice) {
  QFileDialog dialog(parent);
  ConfigureLogFileDialog(dialog, choice);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().constFirst().toStdString());
}

QString LabelText(std::string_view text) { return FromUtf8(DisplayedMessage(text)); }

}  // namespace pelavoro
