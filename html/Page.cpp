#include "html/Page.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "file/FileFailure.h"
#include "file/FileHandle.h"

namespace pelavoro {
namespace {

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the file `path` begins as one of a site's files does.
bool BeginsAsOurs(const std::filesystem::path& path, std::string_view start) {
  int error = 0;
  const FileHandle file = OpenForReading(path, error, false);
  if (!file.IsOpen()) return false;
  std::string head(start.size(), '\0');
  std::size_t have = 0;
  while (have < head.size()) {
    std::size_t got = 0;
    if (ReadAt(file, have, head.data() + have, head.size() - have, got) != 0 || got == 0) break;
    have += got;
  }
  return have == head.size() && head == start;
}

}  // namespace

bool IsSiteFileName(std::string_view name) {
  for (const std::string_view own : {"index.html", "search.html", "search.js", "style.css"}) {
    if (name == own) return true;
  }
  const auto endsWith = [&](std::string_view end) {
    return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
  };
  if (endsWith(".js")) {
    return name.starts_with("search-") && IsDigits(name.substr(7, name.size() - 10));
  }
  if (!endsWith(".html")) return false;
  // Thread pages (a message's number, "-2"... for a repeated one) and
  // month pages ("1997-03").
  const std::string_view stem = name.substr(0, name.size() - 5);
  const std::size_t dash = stem.find('-');
  if (dash == std::string_view::npos) return IsDigits(stem);
  return IsDigits(stem.substr(0, dash)) && IsDigits(stem.substr(dash + 1));
}

void RefuseTheUsersFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  int error = 0;
  if (!ListFolder(folder, names, error)) {
    if (IsNotFound(error)) return;  // made by the run: nothing in it yet
    ThrowIoFailure(FileAction::OpenFolder, folder, error);
  }
  for (const std::filesystem::path& name : names) {
    const std::u8string utf8 = name.u8string();
    const std::string text(utf8.begin(), utf8.end());
    if (!IsSiteFileName(text)) continue;
    const std::string_view start = text.ends_with(".html") ? kPageStart : kScriptMark;
    if (!BeginsAsOurs(folder / name, start))
      ThrowIoFailure(FileAction::NotOurFile, folder / name, 0);
  }
}

PageFile::PageFile(const OutputFolder& folder, std::string name)
    : folder_(folder), name_(std::move(name)), temporary_("." + name_ + ".tmp") {
  writer_.Open(folder_, temporary_);
}

void PageFile::Commit() {
  const FileIdentity written = writer_.Identity();
  writer_.Close();
  try {
    folder_.RenameOwn(temporary_, written, folder_, name_);
  } catch (...) {
    folder_.Remove(temporary_);  // a page that cannot go into place goes
    throw;
  }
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
