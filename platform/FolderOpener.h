// Showing a folder in the person's file manager.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace pelavoro {

class FolderOpener {
 public:
  virtual ~FolderOpener() = default;
  // Starts showing the folder (or a document, such as the manual) with the
  // desktop's own program and returns at once; the outcome is not checked.
  virtual void OpenFolder(const std::filesystem::path& folder) const = 0;
  // Starts showing the html page in the person's web browser and returns at
  // once; false when there is no browser to show it.
  virtual bool OpenPage(const std::filesystem::path& page) const = 0;
};

// The file manager of the operating system the program runs on.
std::unique_ptr<FolderOpener> SystemFolderOpener();

// Linux: runs `xdg-open FOLDER` (found on PATH) directly, without a shell, so that
// the folder's name is one argument whatever characters it holds.
class XdgFolderOpener : public FolderOpener {
 public:
  explicit XdgFolderOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  void OpenFolder(const std::filesystem::path& folder) const override;
  // Through xdg-open too, when a browser is installed: one named by
  // $BROWSER, or the system's x-www-browser, or a well-known one on PATH.
  bool OpenPage(const std::filesystem::path& page) const override;

 private:
  std::string program_;
};

}  // namespace pelavoro
