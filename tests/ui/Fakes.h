// Stand-ins for the boxes, the file chooser and the platform services, so
// that widget tests run without a modal loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/DesktopFolder.h"
#include "platform/FolderOpener.h"
#include "ui/Dialogs.h"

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
  std::optional<std::filesystem::path> ChooseLogFile(QWidget*, const FileChoice& choice) override {
    choices.push_back(choice);
    return answer;
  }
  std::optional<std::filesystem::path> answer;
  std::vector<FileChoice> choices;
};

class FakeDesktop : public DesktopFolder {
 public:
  explicit FakeDesktop(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path ReadDesktopPath() const override { return path_; }

 private:
  std::filesystem::path path_;
};

class FakeProgress : public RunProgress {
 public:
  void Start(QWidget*) override { ++starts; }
  bool Update(std::uint64_t, std::uint64_t) override {
    ++updates;
    return !cancel && (cancelAt == 0 || updates < cancelAt);
  }
  void Finish() override { ++finishes; }
  bool cancel = false;  // the person presses Cancel at the first update
  int cancelAt = 0;     // ... or at this update
  int starts = 0, updates = 0, finishes = 0;
};

class FakeOpener : public FolderOpener {
 public:
  void OpenFolder(const std::filesystem::path& folder) const override { opened.push_back(folder); }
  mutable std::vector<std::filesystem::path> opened;
};

}  // namespace pelavoro::testing
