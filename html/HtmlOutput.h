// One log's messages written as pages: collected as they come (records in
// memory, bytes in a spill beside the pages), then, once the log is read,
// its thread pages and index written where its site puts them, its texts
// given to the site's search. The site's run (HtmlSite) makes it and is
// told when its pages are whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "html/LogCollector.h"
#include "html/LogPages.h"
#include "html/SiteStage.h"
#include "html/Spill.h"
#include "mail/OutputFolder.h"
#include "messages/MessageOutput.h"

namespace pelavoro {

// Where a log's pages go in its site, as the site's run decides.
struct HtmlLogPlace {
  // Its folder: the whole site's, or its place in a site of several logs.
  const OutputFolder* folder = nullptr;
  SiteStage* stage = nullptr;
  // The site's search texts, and the log's number in the run there.
  SearchTexts* search = nullptr;
  std::size_t log = 0;
  // From a page to the site's top: "" or "../".
  std::string root;
  // Its file's name without the extension, or its place (UTF-8).
  std::string file;
  // Whether the folder is the log's site alone, whose stage is the log's:
  // a failure takes away what waits there too.
  bool wholeSite = false;
  // The earlier logs' pages of its log id in the run, and the link of its
  // own place from a page of another ("../forum/"); null: none.
  EarlierLogPages* earlier = nullptr;
  std::string link = {};
  // Asked between the thread pages put together once the log is read;
  // false stops the run there, with the pages written so far as a site.
  std::function<bool()> goOn = {};
  // Told once the log's pages are whole (all, or those before a stop), with
  // what they hold and the folder they are in.
  std::function<void(const HtmlLogSummary&, SiteFolder&)> written = {};
  // Told each message written that has a member (LogPagesPlace::members).
  std::function<void(std::string_view, PackedDate, std::string_view)> members = {};
  std::string fromTop = {};
};

class HtmlOutput : public MessageOutput {
 public:
  // `own`: the folder of `place`, when the output is to hold it.
  explicit HtmlOutput(HtmlLogPlace place, std::unique_ptr<OutputFolder> own = nullptr);
  ~HtmlOutput() override;
  HtmlOutput(const HtmlOutput&) = delete;
  HtmlOutput& operator=(const HtmlOutput&) = delete;

  void LogHeading(std::string_view line) override { collector_.LogHeading(line); }
  void Begin(MessageHead head) override { collector_.Begin(std::move(head)); }
  bool InMessage() const override { return collector_.InMessage(); }
  void Text(std::string_view lines, std::size_t longestLine) override {
    collector_.Text(lines, longestLine);
  }
  void TextLine(std::string_view line) override { collector_.TextLine(line); }
  void TextPiece(std::string_view piece, bool first, bool last) override {
    collector_.TextPiece(piece, first, last);
  }
  void Finish() override;
  void Stop() override;
  void EndWholeMessage() override { collector_.EndWholeMessage(); }

  std::filesystem::path WrittenTo() const override { return folder_.Path(); }
  std::optional<std::size_t> StoppedAt() const override;
  bool EarlierKept() const override { return place_.stage->Waits(); }
  std::size_t RemoveWhatItMade() noexcept override;

 private:
  void WritePages(bool mayStop);

  const std::unique_ptr<OutputFolder> own_;
  const HtmlLogPlace place_;
  const OutputFolder& folder_;
  StagedFolder staged_;
  FileSpill spill_;
  LogCollector collector_;
  LogPagesWritten pages_;
  bool complete_ = false;
};

}  // namespace pelavoro
