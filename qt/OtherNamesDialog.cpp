/*
 * Lets the user walk through folders and pick files without a path passing through displayed text.
 * Each row of the list carries two hidden values, the path's bytes and a folder flag; the decoded
 * name is only for the eye. ShowFolder fills the rows. Open and OKBtnClick read them back and
 * either go into a folder, which refills the list, or store files in chosen_ and accept. The two
 * free functions check paths for UTF-8 and need no dialog.
 */
#include "qt/OtherNamesDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

#include "file/PathText.h"
#include "text/CodePage.h"
#include "text/Utf8.h"

namespace pelavoro {
namespace {

QString Shown(const std::string& text) { return QString::fromStdString(ShownName(text)); }

// A folder's entries, folders first, each group by its shown name.
struct Entry {
  std::filesystem::path path;
  bool folder = false;
  QString shown;
};

// A folder that cannot be opened gives an empty list, and an error on the way ends the loop with
// the entries read so far.
std::vector<Entry> EntriesOf(const std::filesystem::path& folder) {
  std::vector<Entry> entries;
  std::error_code unreadable;
  for (std::filesystem::directory_iterator it(folder, unreadable), end; !unreadable && it != end;
       it.increment(unreadable)) {
    std::error_code unknown;
    // When the kind cannot be read this is false, so the entry is listed as a file.
    const bool isFolder = it->is_directory(unknown);
    entries.push_back({it->path(), isFolder, Shown(PathText(it->path().filename()))});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // Entries of different kinds are ordered by the folder flag alone: folder z comes before file
    // a.
    return a.folder != b.folder ? a.folder : a.shown < b.shown;
  });
  return entries;
}

constexpr int kPathRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;

}  // namespace

// Stops at the first such name and does not look into subfolders; a folder that cannot be read
// gives false.
bool HoldsOtherNames(const std::filesystem::path& folder) {
  std::error_code unreadable;
  for (std::filesystem::directory_iterator it(folder, unreadable), end; !unreadable && it != end;
       it.increment(unreadable)) {
    if (!IsValidUtf8(PathText(it->path().filename()))) return true;
  }
  return false;
}

std::filesystem::path NearestTextFolder(const std::filesystem::path& folder) {
  std::filesystem::path nearest = folder;
  // The whole path is tested, not just its last part: /a/X/b with X not UTF-8 goes to /a/X and
  // then to /a. At the root no relative path is left, which ends the loop.
  while (!IsValidUtf8(PathText(nearest)) && nearest.has_relative_path()) {
    nearest = nearest.parent_path();
  }
  return nearest;
}

TOtherNamesDlg::TOtherNamesDlg(const std::filesystem::path& folder, QWidget* parent)
    : QDialog(parent), FolderLabel(new QLabel(this)), Entries(new QListWidget(this)) {
  setObjectName(QStringLiteral("OtherNamesDlg"));
  setWindowTitle(QStringLiteral("Shift_JIS の名前から選ぶ"));
  FolderLabel->setObjectName(QStringLiteral("FolderLabel"));
  FolderLabel->setTextFormat(Qt::PlainText);
  Entries->setObjectName(QStringLiteral("Entries"));
  Entries->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  auto* said = new QLabel(
      QStringLiteral("名前を Shift_JIS として読んだ一覧です. フォルダはダブルクリックで開きます."),
      this);
  said->setWordWrap(true);
  layout->addWidget(said);
  layout->addWidget(FolderLabel);
  layout->addWidget(Entries);
  layout->addWidget(buttons);
  connect(Entries, &QListWidget::itemActivated, this, &TOtherNamesDlg::Open);
  connect(buttons, &QDialogButtonBox::accepted, this, &TOtherNamesDlg::OKBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(520, 420);
  ShowFolder(folder);
}

void TOtherNamesDlg::ShowFolder(const std::filesystem::path& folder) {
  folder_ = folder;
  FolderLabel->setText(Shown(PathText(folder)));
  Entries->clear();
  // The root has no relative path and so gets no row leading upward.
  if (folder.has_relative_path()) {
    auto* up = new QListWidgetItem(QStringLiteral(".."), Entries);
    up->setData(kPathRole,
                QVariant::fromValue(QByteArray::fromStdString(PathText(folder.parent_path()))));
    up->setData(kFolderRole, true);
  }
  for (const Entry& entry : EntriesOf(folder)) {
    auto* item = new QListWidgetItem(entry.folder ? entry.shown + u'/' : entry.shown, Entries);
    item->setData(kPathRole, QVariant::fromValue(QByteArray::fromStdString(PathText(entry.path))));
    item->setData(kFolderRole, entry.folder);
  }
  Entries->setCurrentRow(0);
  Entries->setFocus();
}

namespace {

std::filesystem::path PathOf(const QListWidgetItem* item) {
  const QByteArray bytes = item->data(kPathRole).toByteArray();
  return std::filesystem::path(
      std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

void TOtherNamesDlg::Open(QListWidgetItem* item) {
  if (item == nullptr) return;
  if (item->data(kFolderRole).toBool()) {
    // PathOf copies the path out first, since ShowFolder clears the list and so deletes the item.
    ShowFolder(PathOf(item));
    return;
  }
  chosen_ = {PathOf(item)};
  accept();
}

// Folders among several selected rows are skipped: two files and a folder give two files, while
// two folders, or no selection, leave the dialog open.
void TOtherNamesDlg::OKBtnClick() {
  const QList<QListWidgetItem*> selected = Entries->selectedItems();
  // One folder chosen: it opens, as a double click does.
  if (selected.size() == 1 && selected.front()->data(kFolderRole).toBool()) {
    Open(selected.front());
    return;
  }
  chosen_.clear();
  for (const QListWidgetItem* item : selected) {
    if (!item->data(kFolderRole).toBool()) chosen_.push_back(PathOf(item));
  }
  if (!chosen_.empty()) accept();
}

}  // namespace pelavoro
