// What the program flow asks of a desktop front end: boxes, the file
// chooser, the progress of a run and the end of the program. Each front end
// (Qt, Win32) answers them with its own windows; tests answer them without
// any window.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace pelavoro {

class RunWatch;

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // A message box: `message` in UTF-8, "&&" for "&" and CR LF for new lines.
  // A `detail` (the reason of a failure) is one click away in the box.
  virtual void ShowMessage(std::string_view message, std::string_view detail = {}) = 0;
  // The error box for a failure's message; it adds the final "." itself.
  virtual void ShowError(std::string_view message, std::string_view detail = {}) = 0;
};

struct FileChoice {
  std::filesystem::path startFolder;  // empty: the system's default folder
  std::filesystem::path preselected;  // the path chosen last, or empty
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen files' full paths (one or more), or none when the person
  // cancels.
  virtual std::vector<std::filesystem::path> ChooseLogFiles(const FileChoice& choice) = 0;
};

// What the person sees while a conversion runs on its own thread.
class RunProgress {
 public:
  virtual ~RunProgress() = default;
  // Keeps the windows painted and the main window closed to input until
  // `run` is done; after half a second shows its progress with a Cancel
  // button that asks the run to stop.
  virtual void Wait(RunWatch& run) = 0;
};

class ProgramEnd {
 public:
  virtual ~ProgramEnd() = default;
  // Stops the event loop; the program exits with `exitStatus`.
  virtual void EndProgram(int exitStatus) = 0;
};

// The text of the progress dialog and its button.
inline constexpr std::string_view kRunningText = "ログファイルを変換しています...";
inline constexpr std::string_view kCancelText = "キャンセル";
// After the number of messages written so far, under the text, when the
// log's size is not known (a pipe): the bar then only shows it is busy.
inline constexpr std::string_view kWrittenSoFarText = "個のメッセージを書き出しました.";
// Under the text once an html run has read its log(s) and puts the pages
// together, the bar then only showing it is busy.
inline constexpr std::string_view kWritingPagesText = "ページを書き出しています...";

}  // namespace pelavoro
