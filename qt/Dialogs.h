// The modal boxes, the file chooser and the progress dialog of Qt, behind
// the flow's small interfaces.
#pragma once

#include <QString>
#include <QStyledItemDelegate>

#include <filesystem>
#include <string_view>

#include "flow/FrontEnd.h"

class QFileDialog;
class QFont;
class QWidget;

namespace pelavoro {

// A file name as Qt holds it and as the file system takes it, through
// UTF-16 so that no character is lost on either system.
std::filesystem::path PathOfText(const QString& text);
QString TextOfPath(const std::filesystem::path& path);

// Message boxes of Qt with the application title as caption and one OK
// button that Enter, Esc and the close box all dismiss.
class QtMessagePresenter : public MessagePresenter {
 public:
  explicit QtMessagePresenter(QString title) : title_(std::move(title)) {}
  void ShowMessage(std::string_view message, std::string_view detail = {}) override;
  void ShowError(std::string_view message, std::string_view detail = {}) override;

 private:
  QString title_;
};

class QtFileChooser : public FileChooser {
 public:
  std::vector<std::filesystem::path> ChooseLogFiles(const FileChoice& choice) override;
};

// Sets up a file dialog as the log chooser: one file or several, and one
// "all files" entry that shows every file.
void ConfigureLogFileDialog(QFileDialog& dialog, const FileChoice& choice);

// Qt's own file dialog says sizes ("713 bytes"), a folder's type ("Folder")
// and the dates in the system's language; its detail view says them in Japanese, whatever the
// locale, as everything else of the program.
class FileColumnsInJapanese : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The text shown at `index` of the dialog's file model.
  QString ShownText(const QModelIndex& index) const;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  static constexpr int kSizeColumn = 1;
  static constexpr int kTypeColumn = 2;
  static constexpr int kDateColumn = 3;
};

// Text for a label: "&&" shows as "&".
QString LabelText(std::string_view text);

// The windows' designed font at `pixelHeight`: one Japanese family for Latin
// and Japanese text alike, the designed one first, then those Linux has.
QFont DesignedFont(int pixelHeight);

// Makes the designed family the program's own, so that the menus, boxes
// and the file dialog use the windows' typeface rather than a fallback.
void UseDesignedTypeface();

// The wait cursor for the whole run, and for a run longer than half a second
// a progress dialog with a Cancel button over the window that started it.
// Until the dialog shows, input waits; then the main window's controls and
// menus take none, while its close box still stops the run.
class QtRunProgress : public RunProgress {
 public:
  void Wait(RunWatch& run) override;
};

// The window a box or dialog opens over: the one the person works in.
QWidget* OwnerWindow();

}  // namespace pelavoro
