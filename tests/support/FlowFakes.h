// Stand-ins for the boxes, the file chooser, the progress, the end of the
// program and the platform services, so that the program flow and the
// windows over it are tested without a modal loop.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "flow/FrontEnd.h"
#include "flow/RunWatch.h"
#include "platform/DesktopFolder.h"
#include "platform/FolderOpener.h"

namespace pelavoro::testing {

class FakePresenter : public MessagePresenter {
 public:
  void ShowMessage(std::string_view message, std::string_view detail = {}) override {
    if (onMessage) onMessage();
    messages.emplace_back(message);
    details.emplace_back(detail);
  }
  void ShowError(std::string_view message, std::string_view detail = {}) override {
    errors.emplace_back(message);
    details.emplace_back(detail);
  }

  std::vector<std::string> messages;
  std::vector<std::string> errors;
  std::vector<std::string> details;  // of every box, in order
  std::function<void()> onMessage;   // runs while the box would be shown
};

class FakeChooser : public FileChooser {
 public:
  std::vector<std::filesystem::path> ChooseLogFiles(const FileChoice& choice) override {
    choices.push_back(choice);
    return answer;
  }
  std::vector<std::filesystem::path> answer;
  std::vector<FileChoice> choices;
};

class FakeDesktop : public DesktopFolder {
 public:
  explicit FakeDesktop(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path ReadDesktopPath() const override { return path_; }

 private:
  std::filesystem::path path_;
};

// Waits for the run without a window; `onWait` acts as the person would
// while it runs (pressing Cancel, say).
class FakeProgress : public RunProgress {
 public:
  void Wait(RunWatch& run) override {
    ++waits;
    if (onWait) onWait(run);
    while (!run.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::function<void(RunWatch&)> onWait;
  int waits = 0;
};

class FakeOpener : public FolderOpener {
 public:
  ShowOutcome OpenFolder(const std::filesystem::path& folder) const override {
    opened.push_back(folder);
    return folderOutcome;
  }
  bool OpenPage(const std::filesystem::path& page) const override {
    pages.push_back(page);
    return browser;
  }
  mutable std::vector<std::filesystem::path> opened;
  mutable std::vector<std::filesystem::path> pages;
  ShowOutcome folderOutcome;  // what opening a folder answers
  bool browser = true;        // a browser is installed
};

class FakeEnd : public ProgramEnd {
 public:
  void EndProgram(int exitStatus) override { statuses.push_back(exitStatus); }
  std::vector<int> statuses;
};

}  // namespace pelavoro::testing
