// A log's messages written as pages to read in a browser: a page per
// thread, the log's index of threads by month, and the pieces of search
// data. Texts are not held in memory: each message's text goes to a
// temporary file in the output folder as it comes, as the log has it, and
// at the end is made html and search data once, into its thread's page and
// the search piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "html/Page.h"
#include "html/Threads.h"
#include "mail/HeldOutput.h"
#include "mail/MessageWriter.h"
#include "mail/OutputFolder.h"
#include "messages/MessageOutput.h"
#include "options/ConversionOptions.h"

namespace pelavoro {

// Where the messages of the earlier logs of one log id in a run stand (a
// forum saved in several files): a reply in a later log links its answer
// in an earlier log's page. One log at a time, in run order.
class EarlierLogPages {
 public:
  // The message `stem` stands in the page `page` (a link from a page of
  // another log: "../forum/00001.html").
  void Add(std::string_view stem, std::uint32_t page) { pages_.emplace(std::string(stem), page); }
  std::uint32_t AddPage(std::string link) {
    links_.push_back(std::move(link));
    return static_cast<std::uint32_t>(links_.size() - 1);
  }
  // The page of `stem`; null when no earlier log has it.
  const std::string* Find(const std::string& stem) const {
    const auto found = pages_.find(stem);
    return found == pages_.end() ? nullptr : &links_[found->second];
  }

 private:
  std::unordered_map<std::string, std::uint32_t> pages_;
  std::vector<std::string> links_;
};

// The log whose pages are written.
struct HtmlLog {
  // Its file's name without the extension (bytes on Linux); in a site of
  // several logs its place names it.
  std::string title;
  // The log itself: never written, whatever its name in the output folder.
  std::optional<FileIdentity> file;
  // Asked between the thread pages put together once the log is read;
  // false stops the run there, with the pages written so far as a site.
  std::function<bool()> goOn{};
  // The earlier logs of its log id; null: none. Its pages are added.
  EarlierLogPages* earlier = nullptr;
  // In a run over many logs, where its files go (the run puts them in place
  // and looks at the folder first); null: a log that is the whole site,
  // which does both itself.
  SiteStage* stage = nullptr;
};

// What a site's index and search page need to know of a log.
struct HtmlLogSummary {
  // What the log is called (UTF-8): the forum's name where its heading line
  // gives one, else `file`.
  std::string title;
  // Its file's name without the extension, or its place in a site of
  // several logs (UTF-8).
  std::string file;
  std::size_t messages = 0;
  std::size_t threads = 0;
  LogDate first{}, last{};  // the earliest and latest message's date
  std::size_t searchPieces = 0;
};

class HtmlOutput : public MessageOutput {
 public:
  // Writes into `output.folder` (its encoding and prefix are not used). With
  // `held` null the log is the whole site: its index is the site's
  // index.html, the style, the search page and its script are written beside
  // it, and the output holds the folder's lock and puts it on the disk. Else
  // the log is one place of the site of a run over many logs, one folder
  // down, and that run does the rest.
  HtmlOutput(const OutputChoice& output, const HtmlLog& log, const HeldOutput* held);
  ~HtmlOutput() override;
  HtmlOutput(const HtmlOutput&) = delete;
  HtmlOutput& operator=(const HtmlOutput&) = delete;

  void LogHeading(std::string_view line) override;
  void Begin(MessageHead head) override;
  bool InMessage() const override { return inMessage_; }
  void Text(std::string_view lines, std::size_t longestLine) override;
  void TextLine(std::string_view line) override;
  void TextPiece(std::string_view piece, bool first, bool last) override;
  void Finish() override;
  void Stop() override;

  std::filesystem::path WrittenTo() const override { return folder_.Path(); }
  const HtmlLogSummary& Summary() const { return summary_; }
  // Whether a stop asked while the pages were put together ended the run:
  // the site holds the threads written by then (Summary() counts them).
  bool StoppedInPages() const { return stoppedInPages_; }
  // Whether this run replaces an earlier site, whose files a stop or a
  // failure leaves as they were: the new ones wait under hidden names.
  bool EarlierKept() const { return stage_->Waits(); }
  // A log that is the whole site, over an earlier one, and whose run ended
  // whole: puts its pages in place (until then they wait) and removes the
  // earlier site's files it did not write.
  void PutInPlace();
  // Whether PutInPlace has an earlier site's re-run of its own to put in place.
  bool Replaces() const { return complete_ && ownStage_ && ownStage_->Waits(); }
  // After a failure: removes the files this run made that were not there
  // before it (files of an earlier run it replaced stay, whole), so that a
  // run that fails leaves no pages nothing links to. Their number (none
  // over an earlier site: the files waiting go, the earlier ones stay).
  std::size_t RemoveWhatThisRunMade() noexcept;

 private:
  // What is kept of a message until the pages are put together.
  struct Record {
    // In the spill file from spillAt on: its html up to its text, its
    // search entry up to the folded text of its text, and its text (the
    // log's bytes, lines apart by LF).
    std::uint64_t spillAt = 0;
    std::uint64_t textLength = 0;
    std::uint32_t headLength = 0;
    std::uint32_t searchHeadLength = 0;
    std::uint32_t foldedLength = 0;  // of the search head: its folded fields
    std::uint32_t answers = kNoMessage;
    std::uint32_t root = 0;  // its thread's first message
    std::uint32_t date = 0;  // packed, sorts as the date does
    // Its stem, and for a thread's first message its subject and name
    // (html), one after the other in texts_.
    std::uint32_t textAt = 0;
    std::uint32_t subjectLength = 0;
    std::uint32_t nameLength = 0;
    std::uint8_t stemLength = 0;
  };

  // A reply whose answer is in no page of the run: what it says of the
  // number is known once the whole log is read.
  struct Unanswered {
    std::uint32_t message = 0;
    std::uint32_t at = 0;  // where in its html the words go
    std::string number;
  };

  void EndMessage();
  void AppendUnanswered(std::string& out, const Unanswered& reply) const;
  void AddLinePart(std::string_view part, bool first, bool last);
  // A search entry goes into the current piece as its message goes into
  // its page; a piece filled waits in full_ until that page is in place.
  void StartSearchEntry();
  void EndSearchEntry();
  void CloseSearchPiece();
  // Writes the message's html into `page` and its search entry.
  void PutMessage(const FileHandle& spill, std::size_t held, std::uint32_t message, PageFile& page);
  // A part of a message's text: into the page as html, into its entry
  // folded; `last` with its last part.
  void PutText(std::string_view bytes, bool last, PageFile& page);
  void FoldText(std::string_view text);
  // Puts `page` in place, remembering it when it is a new file.
  void Commit(PageFile& page);
  void WritePages(bool mayStop);
  void WriteSpill(std::string_view bytes);
  // Writes the page of the thread shown at `at`; false when a stop was
  // asked for and it is the last page.
  bool WriteThreadPage(const ThreadOrder& threads, const std::vector<std::uint32_t>& shown,
                       std::size_t at, const FileHandle& spill, bool mayStop);
  void ReadSpill(const FileHandle& spill, std::uint64_t at, char* into, std::size_t length) const;
  // Reads the spill bytes of thread t's messages that are held (held_).
  void LoadThread(const ThreadOrder& threads, std::uint32_t t, const FileHandle& spill);
  // Copies `length` bytes from `skip` on of the message spilled at `from`
  // into `page`: from held_ at `held`, or (kNotHeld) from the spill.
  void CopyFromSpill(const FileHandle& spill, std::size_t held, std::uint64_t from,
                     std::uint64_t skip, std::uint64_t length, PageFile& page);
  void AppendThreadList(std::string& out, const ThreadOrder& threads,
                        std::span<const std::uint32_t> shown);
  void WriteIndex(const ThreadOrder& threads, const std::vector<std::uint32_t>& shown);
  std::string_view Stem(std::uint32_t message) const;
  std::string_view Subject(std::uint32_t message) const;
  std::string_view Name(std::uint32_t message) const;
  // Where the log's index lists the thread that `root` starts.
  std::string IndexLinkOf(std::uint32_t root) const;

  std::string titleHtml_;  // summary_.title, once the pages are written
  const bool syncToDisk_;
  const bool wholeSite_;
  const std::function<bool()> goOn_;
  EarlierLogPages* const earlierLogs_;
  bool stoppedInPages_ = false;
  bool complete_ = false;
  std::vector<std::string> made_;  // files new with this run
  const std::string root_;         // from a page to the site's top
  OutputFolder folder_;
  std::optional<FolderLock> lock_;
  std::optional<SiteStage> ownStage_;
  SiteStage* const stage_;
  MessageWriter spill_;
  std::uint64_t spillWritten_ = 0;
  bool spillOpen_ = false;
  bool spillMade_ = false;
  std::vector<Record> records_;
  std::string texts_;  // stems, and the subjects and names of first messages
  EarlierMessages earlier_;
  std::vector<Unanswered> unanswered_;  // in log order
  bool inMessage_ = false;
  // Text lines: empty ones wait until a line with text follows.
  bool textStarted_ = false;
  std::size_t breaksPending_ = 0;
  std::unique_ptr<PageFile> piece_;
  std::vector<std::unique_ptr<PageFile>> full_;
  std::size_t pieceEntries_ = 0;
  bool monthPages_ = false;
  HtmlLogSummary summary_;
  std::string buffer_;
  std::string scratch_;
  // The text of the message going into its page: what waits for the rest
  // of its line, the search text so far, and whether the search takes the
  // line breaks being put.
  static constexpr std::size_t kTextPart = 64 * 1024;
  std::string textCarry_;
  std::string utf8_, html_, folded_;
  std::size_t searched_ = 0;
  bool inBreaks_ = false;
  bool breaksSearched_ = false;
  // The spill bytes of the thread being written: by its message (in
  // thread order), where its bytes stand in held_, or kNotHeld.
  static constexpr std::size_t kNotHeld = SIZE_MAX;
  static constexpr std::size_t kHeld = 4 * 1024 * 1024;
  std::unique_ptr<char[]> held_;  // made when first needed, not filled in advance
  std::size_t heldSize_ = 0;
  std::vector<std::size_t> heldAt_;
  std::vector<std::uint32_t> byPlace_;
  std::string window_;  // spill bytes not held, on their way into a page
};

}  // namespace pelavoro
