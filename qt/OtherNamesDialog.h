// Files and folders whose names are not UTF-8 (an old CD's or zip's
// Shift_JIS): Qt's file dialog neither lists them nor opens them, for it
// holds every name as text. This dialog lists a folder by the names' own
// bytes, shows them decoded as code page 932, and gives back the chosen
// files' real paths.
#pragma once

#include <QDialog>

#include <filesystem>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace pelavoro {

// Whether `folder` holds an entry whose name is not UTF-8.
bool HoldsOtherNames(const std::filesystem::path& folder);

// The nearest of `folder` and the folders above it whose path is UTF-8 text
// (that Qt's file dialog can show); `folder` itself when it is.
std::filesystem::path NearestTextFolder(const std::filesystem::path& folder);

class TOtherNamesDlg : public QDialog {
 public:
  TOtherNamesDlg(const std::filesystem::path& folder, QWidget* parent);

  // The files chosen (OK, or a double click on a file).
  const std::vector<std::filesystem::path>& Chosen() const { return chosen_; }
  const std::filesystem::path& Folder() const { return folder_; }

  QLabel* const FolderLabel;
  QListWidget* const Entries;

 private:
  void ShowFolder(const std::filesystem::path& folder);
  void Open(QListWidgetItem* item);
  void OKBtnClick();

  std::filesystem::path folder_;
  std::vector<std::filesystem::path> chosen_;
};

}  // namespace pelavoro
