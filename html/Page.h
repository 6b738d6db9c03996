// The small writer of the pages: a file written whole under a hidden name
// and renamed into place, and the start and end every page shares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "mail/MessageWriter.h"
#include "mail/OutputFolder.h"

namespace pelavoro {

// A file of the site, written whole or not at all: its bytes go to a
// hidden name beside it, which Commit renames to `name` (replacing the file
// of an earlier run); a file never committed is removed.
class PageFile {
 public:
  PageFile(const OutputFolder& folder, std::string name);
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  void Write(std::string_view bytes) {
    writer_.Write(bytes);
    written_ += bytes.size();
  }
  std::uint64_t Written() const { return written_; }
  const std::string& Name() const { return name_; }
  void Commit();

 private:
  const OutputFolder& folder_;
  const std::string name_;
  const std::string temporary_;
  MessageWriter writer_;
  std::uint64_t written_ = 0;
};

// How every file of a site begins, so that a later run tells the files it
// may replace from the user's own: a page with kPageStart, the style sheet,
// the script and every search piece with kScriptMark.
inline constexpr std::string_view kPageStart =
    "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"generator\" content=\"Pelavoro\">\n";
inline constexpr std::string_view kScriptMark = "/* generator: Pelavoro */\n";

// Whether `name` has the shape of a name a site's files are given
// (index.html, 01234.html, 01234-2.html, 1997-03.html, search-0001.js...).
bool IsSiteFileName(std::string_view name);

// Fails (FileAction::NotOurFile, naming the file) when the folder `folder`
// holds a file of such a name that does not begin as a site's files do:
// the user's, never to be written over. Looked at before a run writes.
void RefuseTheUsersFiles(const std::filesystem::path& folder);

// What a page's start says; texts are html already (escaped).
struct PageHead {
  std::string_view title;
  // From this page to the site's top folder: "" or "../".
  std::string_view root;
  // The log's own index (or a thread's place in it), for the link back to
  // it; empty, or the site's index itself: none.
  std::string_view logIndex = {};
};

// The document's start up to and with the opening of <main>.
void AppendPageStart(std::string& out, const PageHead& head);
// The closing of <main>, what follows it (html), and the document's end.
void AppendPageEnd(std::string& out, std::string_view afterMain = {});

}  // namespace pelavoro
