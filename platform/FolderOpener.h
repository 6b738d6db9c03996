// Showing a folder in the person's file manager, and a page in their browser.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pelavoro {

// Why a folder or a page was not shown.
enum class NotShown {
  None,        // shown, or on its way
  NoProgram,   // the desktop has no program for it (no file manager, no browser)
  NotStarted,  // the opener could not be started; `error` is the system's error number
  Failed,      // the opener said it failed; `error` is its exit status
};

struct ShowOutcome {
  NotShown why = NotShown::None;
  int error = 0;
  // The program that was to show it ("xdg-open"), for the person's message.
  std::string program{};
};

class FolderOpener {
 public:
  virtual ~FolderOpener() = default;
  // Starts showing the folder with the desktop's own program and returns
  // once it is on its way, or why it is not.
  virtual ShowOutcome OpenFolder(const std::filesystem::path& folder) const = 0;
  // Starts showing the html page in the person's web browser, never in a
  // program that only reads text (a page is text too, to the desktop);
  // false when there is no browser to show it, or it could not be started.
  virtual bool OpenPage(const std::filesystem::path& page) const = 0;
};

// The file manager and browser of the operating system the program runs on.
std::unique_ptr<FolderOpener> SystemFolderOpener();

// Linux: runs `xdg-open FOLDER` (found on PATH) directly, without a shell, so
// that the folder's name is one argument whatever characters it holds.
class XdgFolderOpener : public FolderOpener {
 public:
  explicit XdgFolderOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  ShowOutcome OpenFolder(const std::filesystem::path& folder) const override;
  // Through xdg-open too, when a browser is installed: one named by
  // $BROWSER, or the system's x-www-browser, or a well-known one on PATH.
  bool OpenPage(const std::filesystem::path& page) const override;

 private:
  std::string program_;
};

// Runs `arguments` (the program first, found on PATH) in a session of its
// own, never waited for beyond a second and a half: a program still running
// then is on its way (a file manager may run until its window is closed);
// one that ends sooner says by its exit status whether it failed, and
// status 3 (xdg-open's "no method available") means there is no program.
ShowOutcome StartShowing(const std::vector<std::string>& arguments);

}  // namespace pelavoro
