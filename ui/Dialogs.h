// The modal boxes and the file chooser, each behind a small interface so
// that tests can answer them without a modal loop.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

class QFileDialog;
class QFont;
class QWidget;

namespace pelavoro {

// A file name as Qt holds it and as the file system takes it, through
// UTF-16 so that no character is lost on either system.
std::filesystem::path PathOfText(const QString& text);
QString TextOfPath(const std::filesystem::path& path);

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

// The windows' designed font at `pixelHeight`: one Japanese family for Latin
// and Japanese text alike, the designed one first, then those Linux has.
QFont DesignedFont(int pixelHeight);

// What the person sees while a conversion runs.
class RunProgress {
 public:
  virtual ~RunProgress() = default;
  virtual void Start(QWidget* parent) = 0;
  // Bytes of the log read so far and its size (0: unknown); false when the
  // person has asked to stop.
  virtual bool Update(std::uint64_t read, std::uint64_t size) = 0;
  virtual void Finish() = 0;
};

// The wait cursor for the whole run, and for a run longer than half a second
// a progress dialog with a Cancel button, kept alive from the run's own
// progress calls (the program has one thread).
class QtRunProgress : public RunProgress {
 public:
  QtRunProgress();
  ~QtRunProgress() override;
  void Start(QWidget* parent) override;
  bool Update(std::uint64_t read, std::uint64_t size) override;
  void Finish() override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pelavoro
