// The small writer of the pages: a file written whole under a hidden name
// and renamed into place, and the start and end every page shares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mail/MessageWriter.h"
#include "mail/OutputFolder.h"

namespace pelavoro {

// A file of the site, written whole or not at all: its bytes go to a
// hidden name beside it, which Commit renames to `name` (replacing the file
// of an earlier run); a file never committed is removed. `inPlace` (a first
// run, where no file of a site was there) writes it under `name` itself,
// created new, which saves the rename; only a killed run can then leave it
// cut short, begun with its mark as the next run takes for ours. Its first
// bytes are held until there are many or it is committed, so that the file
// is seldom there without them; a name something took meanwhile is written
// under the hidden name after all.
class PageFile {
 public:
  PageFile(const OutputFolder& folder, std::string name, bool inPlace = false);
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  void Write(std::string_view bytes) {
    written_ += bytes.size();
    if (!writer_.IsOpen()) {
      held_ += bytes;
      if (held_.size() > kHeldBytes) Open();  // more than the writer's buffer: written at once
      return;
    }
    writer_.Write(bytes);
  }
  std::uint64_t Written() const { return written_; }
  const std::string& Name() const { return name_; }
  void Commit();
  // Closes the file whole under its hidden name (TemporaryName), which it
  // keeps; what it is, for the rename into place later. Not for a file
  // written in place.
  FileIdentity Keep();

 private:
  static constexpr std::size_t kHeldBytes = 64 * 1024;
  // Opens the file and writes what was held.
  void Open();

  const OutputFolder& folder_;
  const std::string name_;
  const std::string temporary_;
  bool inPlace_;
  std::string held_;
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

// The hidden name a site's file `name` is written under: ".01234.html.tmp".
std::string TemporaryName(std::string_view name);

// Looks at the folder `folder` before a run writes into it, with its lock
// held. Fails (FileAction::NotOurFile, naming the file) when it holds a
// file with a site file's name, or a temporary's name, that does not begin
// as a site's files do: the user's, never to be written over. Removes the
// temporaries an earlier run killed part way left (ours: begun with our
// mark, or holding no more than its first bytes; never the file `log`). The
// names of the site's files of an earlier run that it holds, in no order.
std::vector<std::string> LookBeforeWriting(const std::filesystem::path& folder,
                                           const std::optional<FileIdentity>& log = {});

// Where a run puts the files of one folder of a site. A first run puts each
// in place as it is done, so that a stop keeps the pages written so far. A
// re-run over an earlier site (one of its files in the folder, or in
// another folder of the site) keeps each under its hidden name until the
// whole run has ended, so that a stop or a failure leaves the earlier site
// as it was; it then puts them all in place and removes the earlier site's
// files it did not write.
class SiteStage {
 public:
  // `earlier`: the names LookBeforeWriting found.
  SiteStage(bool waits, std::vector<std::string> earlier)
      : waits_(waits), earlier_(std::move(earlier)) {}
  SiteStage(const SiteStage&) = delete;
  SiteStage& operator=(const SiteStage&) = delete;

  bool Waits() const { return waits_; }
  // Puts `file` in place, or keeps it waiting.
  void Put(PageFile& file);
  // Whether any file waits.
  bool Holds() const { return !waiting_.empty(); }
  // Renames the waiting files into place in `folder` (the one they were
  // written in), in the order they were written, then removes the files of
  // the earlier site there that this run did not write (only those that
  // still begin with our mark). Nothing when nothing waits.
  void PutInPlace(const OutputFolder& folder);
  // Removes the waiting files: the earlier site stays as it was.
  void Discard(const OutputFolder& folder) noexcept;

 private:
  struct Waiting {
    std::string name;
    FileIdentity written;
  };
  const bool waits_;
  std::vector<std::string> earlier_;
  std::vector<Waiting> waiting_;
};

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
