// The modal boxes and the file chooser, each behind a small interface so
// that tests can answer them without a modal loop.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <string_view>

class QFileDialog;
class QWidget;

namespace pelavoro {

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // A message box: `message` in UTF-8, "&&" for "&" and CR LF for new lines.
  // A `detail` (the reason of a failure) is one click away in the box.
  virtual void ShowMessage(std::string_view message, std::string_view detail = {}) = 0;
  // The error box for a failure's message; it adds the final "." itself.
  virtual void ShowError(std::string_view message, std::string_view detail = {}) = 0;
};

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

struct FileChoice {
  std::filesystem::path startFolder;  // empty: the system's default folder
  std::filesystem::path preselected;  // the path chosen last, or empty
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen file's full path, or nullopt when the person cancels.
  virtual std::optional<std::filesystem::path> ChooseLogFile(QWidget* parent,
                                                             const FileChoice& choice) = 0;
};

class QtFileChooser : public FileChooser {
 public:
  std::optional<std::filesystem::path> ChooseLogFile(QWidget* parent,
                                                     const FileChoice& choice) override;
};

// Sets up a file dialog as the log chooser: single selection, a typed name
// of a missing file accepted, and one "all files" entry that shows every file.
void ConfigureLogFileDialog(QFileDialog& dialog, const FileChoice& choice);

// Text for a label: "&&" shows as "&".
QString LabelText(std::string_view text);

}  // namespace pelavoro
