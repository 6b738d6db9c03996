#include "html/SiteStage.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "file/FileFailure.h"
#include "file/FileHandle.h"
#include "file/PathText.h"
#include "html/SiteNames.h"

namespace pelavoro {
namespace {

// The first bytes of the file `path`, at most `size` of them (fewer when it
// is shorter), and what it is; nullopt when it cannot be read.
struct Head {
  std::string bytes;
  std::optional<FileStatus> status;
};
std::optional<Head> HeadOf(const std::filesystem::path& path, std::size_t size) {
  int error = 0;
  const FileHandle file = OpenForReading(path, error, false);
  if (!file.IsOpen()) return std::nullopt;
  Head head{std::string(size, '\0'), StatusOf(file)};
  std::size_t have = 0;
  while (have < size) {
    std::size_t got = 0;
    if (ReadAt(file, have, head.bytes.data() + have, size - have, got) != 0) return std::nullopt;
    if (got == 0) break;
    have += got;
  }
  head.bytes.resize(have);
  return head;
}

// Whether the file `path` begins as one of a site's files does, or holds no
// more than the first bytes of that start: a run killed as it made the file
// (a first run's page is made under its own name) left it so.
bool BeginsAsOurs(const std::filesystem::path& path, std::string_view start) {
  const std::optional<Head> head = HeadOf(path, start.size());
  return head && start.starts_with(head->bytes);
}

// Whether `path` is a plain file (a link is not followed).
bool IsPlainFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(LongPathForm(path), error).type() ==
         std::filesystem::file_type::regular;
}

}  // namespace

std::vector<std::string> LookBeforeWriting(const std::filesystem::path& folder,
                                           const std::optional<FileIdentity>& log) {
  std::vector<std::filesystem::path> names;
  int error = 0;
  if (!ListFolder(folder, names, error)) {
    if (IsNotFound(error)) return {};  // made by the run: nothing in it yet
    ThrowIoFailure(FileAction::OpenFolder, folder, error);
  }
  std::vector<std::string> ours;
  for (const std::filesystem::path& name : names) {
    const std::u8string utf8 = name.u8string();
    std::string text(utf8.begin(), utf8.end());
    const std::filesystem::path path = folder / name;
    const bool spill = IsSpillName(text);
    if (const std::string_view site = spill ? "" : TemporaryOf(text); spill || !site.empty()) {
      // Anything but a plain file is replaced, never written through, as a
      // page's own name is.
      if (!IsPlainFile(path)) continue;
      // A run killed part way wrote it: whole, or cut short after a buffer
      // (which holds the mark), or before it wrote its first bytes. A file
      // of other links, or the log, is not; anything else is the user's.
      const std::string_view start = spill ? kScriptMark : StartOf(site);
      const std::optional<Head> head = HeadOf(path, start.size());
      if (head && head->status && (head->status->links > 1 || head->status->identity == log)) {
        continue;
      }
      if (!head || !start.starts_with(head->bytes)) {
        ThrowIoFailure(FileAction::NotOurFile, path, 0);
      }
      // One that cannot go fails the run as its page is written.
      std::error_code removeError;
      std::filesystem::remove(LongPathForm(path), removeError);
      continue;
    }
    if (!IsSiteFileName(text)) continue;
    if (!BeginsAsOurs(path, StartOf(text))) ThrowIoFailure(FileAction::NotOurFile, path, 0);
    ours.push_back(std::move(text));
  }
  return ours;
}

void SiteStage::Put(SiteFile& file) {
  if (!waits_) {
    file.Commit();
    return;
  }
  const FileIdentity written = file.Keep();
  waiting_.push_back({file.Name(), written});
}

void SiteStage::PutInPlace(const OutputFolder& folder) {
  if (waiting_.empty()) return;
  // Sorted, so that what this run wrote is marked without a set of names.
  std::sort(earlier_.begin(), earlier_.end());
  std::vector<bool> written(earlier_.size());
  for (const Waiting& file : waiting_) {
    folder.RenameOwn(TemporaryName(file.name), file.written, folder, file.name);
    const auto at = std::lower_bound(earlier_.begin(), earlier_.end(), file.name);
    if (at != earlier_.end() && *at == file.name) written[at - earlier_.begin()] = true;
  }
  waiting_.clear();
  // Each looked at again: the folder is the user's while the run writes.
  for (std::size_t i = 0; i < earlier_.size(); ++i) {
    if (written[i]) continue;
    const std::filesystem::path path = folder.Path() / PathFromUtf8(earlier_[i]);
    if (IsPlainFile(path) && BeginsAsOurs(path, StartOf(earlier_[i]))) folder.Remove(earlier_[i]);
  }
  earlier_.clear();
}

void SiteStage::Discard(const OutputFolder& folder) noexcept {
  for (const Waiting& file : waiting_) folder.Remove(TemporaryName(file.name));
  waiting_.clear();
}

void StagedFolder::Put(SiteFile& file) {
  if (stage_.Waits()) {
    stage_.Put(file);
    return;
  }
  // Not waiting: the folder, looked at under the lock before the run
  // wrote, held no file of a site, so each name this run puts is new.
  file.Commit();
  made_.push_back(file.Name());
}

std::size_t StagedFolder::RemoveWhatThisRunMade() noexcept {
  const std::size_t removed = made_.size();
  for (const std::string& name : made_) folder_.Remove(name);
  made_.clear();
  return removed;
}

}  // namespace pelavoro
