#include "html/Page.h"

#include <utility>

namespace pelavoro {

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
  out +=
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += head.title;
  out += "</title>\n<link rel=\"stylesheet\" href=\"";
  out += head.root;
  out +=
      "style.css\">\n</head>\n<body>\n<header class=\"site\">\n<nav aria-label=\"サイト\">"
      "<a href=\"";
  out += head.root;
  out += "index.html\">トップ</a>";
  if (!head.logIndex.empty()) {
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
