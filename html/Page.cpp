#include "html/Page.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "file/FileFailure.h"
#include "file/FileHandle.h"
#include "file/PathText.h"

namespace pelavoro {
namespace {

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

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

// How a site's file of the name `name` begins.
std::string_view StartOf(std::string_view name) {
  return name.ends_with(".html") ? kPageStart : kScriptMark;
}

// Whether the file `path` begins as one of a site's files does.
bool BeginsAsOurs(const std::filesystem::path& path, std::string_view start) {
  const std::optional<Head> head = HeadOf(path, start.size());
  return head && head->bytes == start;
}

// Whether `path` is a plain file (a link is not followed).
bool IsPlainFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(LongPathForm(path), error).type() ==
         std::filesystem::file_type::regular;
}

// The site file's name whose temporary `name` is (".01234.html.tmp"); empty
// for any other name.
std::string_view TemporaryOf(std::string_view name) {
  constexpr std::string_view kEnd = ".tmp";
  if (name.size() <= 1 + kEnd.size() || !name.starts_with('.') || !name.ends_with(kEnd)) return {};
  const std::string_view site = name.substr(1, name.size() - 1 - kEnd.size());
  return IsSiteFileName(site) ? site : std::string_view{};
}

}  // namespace

bool IsSiteFileName(std::string_view name) {
  for (const std::string_view own : {"index.html", "search.html", "search.js", "style.css"}) {
    if (name == own) return true;
  }
  const auto endsWith = [&](std::string_view end) {
    return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
  };
  // Only the names a run can give: a user's "0001.html" or "2024-1.html"
  // is no page of a site, and never stops a run.
  const auto isCount = [](std::string_view digits, std::size_t width) {
    return IsDigits(digits) &&
           (digits.size() == width || (digits.size() > width && digits.front() != '0'));
  };
  if (endsWith(".js")) {
    return name.starts_with("search-") && isCount(name.substr(7, name.size() - 10), 4);
  }
  if (!endsWith(".html")) return false;
  // Thread pages (a message's five-digit number, "-2"... for a repeated
  // one) and month pages ("1997-03").
  const std::string_view stem = name.substr(0, name.size() - 5);
  const std::size_t dash = stem.find('-');
  if (dash == std::string_view::npos) return stem.size() == 5 && IsDigits(stem);
  const std::string_view before = stem.substr(0, dash), after = stem.substr(dash + 1);
  if (!IsDigits(before)) return false;
  if (before.size() == 5) return isCount(after, 1) && after != "0" && after != "1";
  return before.size() == 4 && after.size() == 2 && IsDigits(after) && after >= "01" &&
         after <= "12";
}

std::string TemporaryName(std::string_view name) { return "." + std::string(name) + ".tmp"; }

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
    if (const std::string_view site = TemporaryOf(text); !site.empty()) {
      // Anything but a plain file is replaced, never written through, as a
      // page's own name is.
      if (!IsPlainFile(path)) continue;
      // A run killed part way wrote it: whole, or cut short after a buffer
      // (which holds the mark), or before it wrote its first bytes. A file
      // of other links, or the log, is not; anything else is the user's.
      const std::string_view start = StartOf(site);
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

PageFile::PageFile(const OutputFolder& folder, std::string name, bool inPlace)
    : folder_(folder), name_(std::move(name)), temporary_("." + name_ + ".tmp"), inPlace_(inPlace) {
  if (!inPlace_) writer_.Open(folder_, temporary_);
}

void PageFile::Open() {
  if (!writer_.OpenIfFree(folder_, name_)) {
    inPlace_ = false;
    writer_.Open(folder_, temporary_);
  }
  writer_.Write(held_);
  held_ = std::string();
}

void PageFile::Commit() {
  if (!writer_.IsOpen()) Open();
  if (inPlace_) {
    writer_.Close();
    return;
  }
  const FileIdentity written = writer_.Identity();
  writer_.Close();
  try {
    folder_.RenameOwn(temporary_, written, folder_, name_);
  } catch (...) {
    folder_.Remove(temporary_);  // a page that cannot go into place goes
    throw;
  }
}

FileIdentity PageFile::Keep() {
  if (!writer_.IsOpen()) Open();
  const FileIdentity written = writer_.Identity();
  writer_.Close();
  return written;
}

void SiteStage::Put(PageFile& file) {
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

void AppendPageStart(std::string& out, const PageHead& head) {
  out += kPageStart;
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += head.title;
  out += "</title>\n<link rel=\"stylesheet\" href=\"";
  out += head.root;
  out +=
      "style.css\">\n</head>\n<body>\n<header class=\"site\">\n<nav aria-label=\"サイト\">"
      "<a href=\"";
  out += head.root;
  out += "index.html\">トップ</a>";
  // In a site that is one log the log's index is the top: one link to it.
  if (!head.logIndex.empty() && head.logIndex != std::string(head.root) + "index.html") {
    out += " <a href=\"";
    out += head.logIndex;
    out += "\">一覧</a>";
  }
  out += " <a href=\"";
  out += head.root;
  out += "search.html\">検索</a></nav>\n</header>\n<main id=\"main\">\n";
}

void AppendPageEnd(std::string& out, std::string_view afterMain) {
  out += "</main>\n";
  out += afterMain;
  out += "</body>\n</html>\n";
}

}  // namespace pelavoro
