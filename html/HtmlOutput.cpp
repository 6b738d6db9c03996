#include "html/HtmlOutput.h"

#include <algorithm>
#include <cstring>

#include "file/FileFailure.h"
#include "file/FileHandle.h"
#include "file/PathText.h"
#include "html/HtmlText.h"
#include "html/Site.h"
#include "text/ByteString.h"
#include "text/Cp932Decoder.h"
#include "text/ShiftJis.h"

namespace pelavoro {
namespace {

// Each message's html on its way to its thread's page, beside the pages.
constexpr std::string_view kSpillName = ".pelavoro-html.tmp";
// A search piece is closed at the first message's end past this size: small
// enough that the first results come at once, large enough that a big log
// is not thousands of files.
constexpr std::uint64_t kSearchPieceSize = 1024 * 1024;
// The text of a message searched for is its start, the line that passes
// this size the last, so that a message of any length costs bounded memory.
constexpr std::size_t kSearchTextLimit = 1024 * 1024;
// A log with more threads lists each month's threads on a page of its own,
// so that its index stays small enough for a phone.
constexpr std::size_t kThreadsOnIndex = 1500;
// The longest line before a log's first message taken for its name.
constexpr std::size_t kLongestHeading = 120;
// Deeper replies are indented no further, so that text stays wide on a phone.
constexpr std::uint32_t kDeepestIndent = 4;

std::uint32_t PackDate(const LogDate& date) {
  return static_cast<std::uint32_t>(
      ((((date.year - 1900) * 12 + date.month - 1) * 31 + date.day - 1) * 24 + date.hour) * 60 +
      date.minute);
}

LogDate UnpackDate(std::uint32_t packed) {
  LogDate date;
  date.minute = static_cast<int>(packed % 60);
  packed /= 60;
  date.hour = static_cast<int>(packed % 24);
  packed /= 24;
  date.day = static_cast<int>(packed % 31) + 1;
  packed /= 31;
  date.month = static_cast<int>(packed % 12) + 1;
  date.year = static_cast<int>(packed / 12) + 1900;
  return date;
}

// The month of a packed date, as a number that sorts.
std::uint32_t MonthOf(std::uint32_t packed) { return packed / (60 * 24 * 31); }

// "1997-03": names a month's section and page.
std::string MonthName(std::uint32_t packed) {
  const LogDate date = UnpackDate(packed);
  std::string name = DecimalText(date.year) + "-";
  if (date.month < 10) name += '0';
  return name + DecimalText(date.month);
}

// "1997年3月"
std::string MonthTitle(std::uint32_t packed) {
  const LogDate date = UnpackDate(packed);
  return DecimalText(date.year) + "年" + DecimalText(date.month) + "月";
}

void AppendTime(std::string& out, std::uint32_t packed) {
  const LogDate date = UnpackDate(packed);
  out += "<time datetime=\"";
  out += MachineDate(date);
  out += "\">";
  out += ShownDate(date);
  out += "</time>";
}

std::string Utf8Of(std::string_view cp932) {
  std::string text;
  AppendCp932AsUtf8(text, cp932);
  return text;
}

// Where a part of a line too long to be taken whole is cut: between two
// characters, before one that is no voiced mark, so that the mark stays
// with the kana it joins. The part begins with a character.
std::size_t CutOfALongLine(std::string_view text) {
  std::size_t cut = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const bool pair = IsLeadByte(byte);
    if (pair && at + 1 == text.size()) break;  // its second byte comes later
    const bool mark = byte == 0xDE || byte == 0xDF ||
                      (byte == 0x81 && (text[at + 1] == '\x4a' || text[at + 1] == '\x4b'));
    if (!mark) cut = at;
    at += pair ? 2 : 1;
  }
  return cut > 0 ? cut : WithoutCutCharacter(text).size();
}

std::optional<FolderLock> LockIf(bool lock, const OutputFolder& folder) {
  if (!lock) return std::nullopt;
  return std::optional<FolderLock>(std::in_place, folder);
}

// The stage of a log that is the whole site, its folder looked at under
// its lock (a run over many logs has looked at every place before it began).
std::optional<SiteStage> OwnStage(const HtmlLog& log, const OutputFolder& folder) {
  if (log.stage != nullptr) return std::nullopt;
  std::vector<std::string> earlier = LookBeforeWriting(folder.Path(), log.file);
  const bool waits = !earlier.empty();
  return std::optional<SiteStage>(std::in_place, waits, std::move(earlier));
}

}  // namespace

HtmlOutput::HtmlOutput(const OutputChoice& output, const HtmlLog& log, const HeldOutput* held)
    : syncToDisk_(held == nullptr),
      wholeSite_(held == nullptr),
      goOn_(log.goOn),
      earlierLogs_(log.earlier),
      root_(held == nullptr ? "" : "../"),
      folder_(output.folder, log.file),
      lock_(LockIf(held == nullptr, folder_)),
      ownStage_(OwnStage(log, folder_)),
      stage_(log.stage != nullptr ? log.stage : &*ownStage_) {
  summary_.file = ReadableName(wholeSite_ ? log.title : PathText(folder_.Path().filename()));
  summary_.title = summary_.file;
}

HtmlOutput::~HtmlOutput() {
  // The spill file never outlives the run, whatever ended it.
  if (spillOpen_) spill_.Abandon();
  if (spillMade_) folder_.Remove(std::string(kSpillName));
  RemoveWhatThisRunMade();
  // A re-run's pages never put in place (a stop, a failure, a log cut short
  // by a date that is no date) go: the earlier site stays.
  if (ownStage_) ownStage_->Discard(folder_);
}

void HtmlOutput::PutInPlace() {
  if (!complete_ || !ownStage_ || !ownStage_->Waits()) return;
  ownStage_->PutInPlace(folder_);
  if (syncToDisk_) folder_.SyncToDisk();
}

std::size_t HtmlOutput::RemoveWhatThisRunMade() noexcept {
  // A run over many logs puts its own in place or not at its end.
  if (ownStage_) ownStage_->Discard(folder_);
  if (complete_) return 0;
  const std::size_t removed = made_.size();
  for (const std::string& name : made_) folder_.Remove(name);
  made_.clear();
  return removed;
}

void HtmlOutput::Commit(PageFile& page) {
  if (stage_->Waits()) {
    stage_->Put(page);
    return;
  }
  // Not waiting: the folder, looked at under the lock before the run
  // wrote, held no file of a site, so each name this run puts is new.
  page.Commit();
  made_.push_back(page.Name());
}

std::string_view HtmlOutput::Stem(std::uint32_t message) const {
  const Record& record = records_[message];
  return std::string_view(texts_).substr(record.textAt, record.stemLength);
}

std::string_view HtmlOutput::Subject(std::uint32_t message) const {
  const Record& record = records_[message];
  return std::string_view(texts_).substr(record.textAt + record.stemLength, record.subjectLength);
}

std::string_view HtmlOutput::Name(std::uint32_t message) const {
  const Record& record = records_[message];
  return std::string_view(texts_).substr(record.textAt + record.stemLength + record.subjectLength,
                                         record.nameLength);
}

void HtmlOutput::WriteSpill(std::string_view bytes) {
  spill_.Write(bytes);
  spillWritten_ += bytes.size();
}

void HtmlOutput::LogHeading(std::string_view line) {
  // "ＦＯＲＵＭ　ぺらぼろ会議室　#3 「雑談の部屋」 ログ": a line of the
  // length of a title, without control characters, names the log.
  if (line.size() > kLongestHeading || std::any_of(line.begin(), line.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\t';
      })) {
    return;
  }
  std::string heading = Utf8Of(line);
  const auto blank = [&](bool atStart) {
    if (heading.empty()) return std::size_t{0};
    for (const std::string_view space : {" ", "\t", "\u3000"}) {
      if (atStart ? heading.starts_with(space) : heading.ends_with(space)) return space.size();
    }
    return std::size_t{0};
  };
  while (const std::size_t size = blank(true)) heading.erase(0, size);
  while (const std::size_t size = blank(false)) heading.resize(heading.size() - size);
  if (!heading.empty()) summary_.title = std::move(heading);
}

void HtmlOutput::Begin(MessageHead head) {
  if (inMessage_) EndMessage();
  // Each message stands once: one an earlier log of the id had whole is
  // left out, its text passed over as text outside any message is.
  if (head.values.inEarlierLog && earlierLogs_ != nullptr) return;
  if (!spillOpen_) {
    spill_.Open(folder_, kSpillName);
    spillOpen_ = spillMade_ = true;
  }
  const MessageValues& values = head.values;
  const auto index = static_cast<std::uint32_t>(records_.size());
  const std::string& stem = values.messageStem.empty() ? values.header.number : values.messageStem;
  Record record;
  record.answers = values.replyNumber.empty() ? kNoMessage : earlier_.Find(values.replyNumber);
  record.root = record.answers == kNoMessage ? index : records_[record.answers].root;
  record.date = PackDate(head.date);
  record.spillAt = spillWritten_;
  record.textAt = static_cast<std::uint32_t>(texts_.size());
  record.stemLength = static_cast<std::uint8_t>(stem.size());
  texts_ += stem;
  earlier_.Add(stem, index);

  std::string subjectHtml, nameHtml;
  AppendCp932AsHtml(subjectHtml, values.header.subject, scratch_);
  if (subjectHtml.empty()) subjectHtml = "（件名なし）";
  AppendCp932AsHtml(nameHtml, values.header.name, scratch_);
  if (record.root == index) {
    record.subjectLength = static_cast<std::uint32_t>(subjectHtml.size());
    record.nameLength = static_cast<std::uint32_t>(nameHtml.size());
    texts_ += subjectHtml;
    texts_ += nameHtml;
  }
  records_.push_back(record);

  std::string& out = buffer_;
  out.clear();
  out += "<h2 id=\"h";
  out += stem;
  out += "\"><span class=\"no\">";
  out += stem;
  out += "</span> ";
  out += subjectHtml;
  out += "</h2>\n<dl class=\"meta\"><div><dt>名前</dt><dd>";
  out += nameHtml;
  out += "</dd></div><div><dt>ID</dt><dd>";
  AppendCp932AsHtml(out, values.header.memberId, scratch_);
  out += "</dd></div><div><dt>日時</dt><dd>";
  AppendTime(out, record.date);
  out += "</dd></div>";
  if (!values.replyNumber.empty()) {
    const std::string* page = record.answers != kNoMessage || earlierLogs_ == nullptr
                                  ? nullptr
                                  : earlierLogs_->Find(values.replyNumber);
    if (record.answers != kNoMessage || page != nullptr) {
      out += "<div><dt>返信先</dt><dd><a href=\"";
      if (page != nullptr) out += *page;
      out += "#m";
      out += values.replyNumber;
      out += "\">";
      out += values.replyNumber;
      out += "</a></dd></div>";
    } else {
      // Whether the number is in the log at all is known only at its end:
      // the words go in when the pages are put together.
      unanswered_.push_back({index, static_cast<std::uint32_t>(out.size()), values.replyNumber});
    }
  }
  out += "</dl>\n<div class=\"text\">";
  WriteSpill(out);
  records_.back().headLength = static_cast<std::uint32_t>(out.size());

  // The search entry up to its text: stem, page, subject, name, date, and
  // the start of the folded text. The text itself waits in the spill as the
  // log has it, and is made html and folded once, as its page is written.
  out.clear();
  out += "[\"";
  AppendJsString(out, stem);
  out += "\",\"";
  if (record.root != index) AppendJsString(out, Stem(record.root));
  out += "\",\"";
  const std::string subject = Utf8Of(values.header.subject);
  const std::string name = Utf8Of(values.header.name);
  const std::string memberId = Utf8Of(values.header.memberId);
  AppendJsString(out, subject);
  out += "\",\"";
  AppendJsString(out, name);
  out += "\",\"";
  out += ShownDate(head.date);
  out += "\",\"";
  const std::size_t fieldsAt = out.size();
  for (const std::string* field : {&subject, &name, &memberId}) {
    AppendSearchFoldedJs(out, *field);
    out += "\\n";
  }
  WriteSpill(out);
  records_.back().searchHeadLength = static_cast<std::uint32_t>(out.size());
  records_.back().foldedLength = static_cast<std::uint32_t>(out.size() - fieldsAt);

  inMessage_ = true;
  textStarted_ = false;
  breaksPending_ = 0;
}

void HtmlOutput::Text(std::string_view lines, std::size_t) {
  // A CR only ever ends a line of the log.
  while (!lines.empty()) {
    const auto* end = static_cast<const char*>(std::memchr(lines.data(), '\r', lines.size()));
    if (end == nullptr) {
      AddLinePart(lines, true, true);
      return;
    }
    const auto length = static_cast<std::size_t>(end - lines.data());
    AddLinePart(lines.substr(0, length), true, true);
    lines.remove_prefix(std::min(lines.size(), length + 2));
  }
}

void HtmlOutput::TextLine(std::string_view line) { AddLinePart(line, true, true); }

void HtmlOutput::TextPiece(std::string_view piece, bool first, bool last) {
  AddLinePart(piece, first, last);
}

void HtmlOutput::AddLinePart(std::string_view part, bool first, bool last) {
  if (first) {
    // Empty lines before the text and after it are left out; those between
    // lines of text are kept.
    if (part.empty() && last) {
      if (textStarted_) ++breaksPending_;
      return;
    }
    if (textStarted_) {
      static constexpr std::string_view kBreaks = "\n\n\n\n\n\n\n\n";
      for (std::size_t left = breaksPending_; left > 0;) {
        const std::size_t some = std::min(left, kBreaks.size());
        WriteSpill(kBreaks.substr(0, some));
        left -= some;
      }
    }
    textStarted_ = true;
    breaksPending_ = 0;
  }
  WriteSpill(part);
  if (last) breaksPending_ = 1;
}

void HtmlOutput::EndMessage() {
  Record& record = records_.back();
  record.textLength = spillWritten_ - record.spillAt - record.headLength - record.searchHeadLength;
  inMessage_ = false;
}

void HtmlOutput::StartSearchEntry() {
  if (!piece_) {
    piece_ = std::make_unique<PageFile>(folder_, SearchPieceName(summary_.searchPieces + 1));
    piece_->Write(kScriptMark);
    piece_->Write("pelavoroPiece([\n");
    pieceEntries_ = 0;
  }
  if (pieceEntries_++ > 0) piece_->Write(",\n");
}

void HtmlOutput::EndSearchEntry() {
  piece_->Write("\"]");
  if (piece_->Written() < kSearchPieceSize) return;
  // Full: it goes in place with the page its last entry is on.
  piece_->Write("\n]);\n");
  full_.push_back(std::move(piece_));
  ++summary_.searchPieces;
}

void HtmlOutput::CloseSearchPiece() {
  piece_->Write("\n]);\n");
  Commit(*piece_);
  piece_.reset();
  ++summary_.searchPieces;
}

void HtmlOutput::Finish() {
  if (inMessage_) EndMessage();
  WritePages(true);
}

void HtmlOutput::Stop() {
  // The message being read goes; the whole ones before it get their pages,
  // unless the earlier site stays: then none.
  if (inMessage_) {
    records_.pop_back();
    inMessage_ = false;
  }
  if (stage_->Waits()) return;
  WritePages(false);
}

void HtmlOutput::WritePages(bool mayStop) {
  if (records_.empty()) return;
  titleHtml_.clear();
  AppendEscapedHtml(titleHtml_, summary_.title);
  const FileIdentity spilled = spill_.Identity();
  spill_.Close();
  spillOpen_ = false;
  int error = 0;
  const std::filesystem::path spillPath = folder_.Path() / std::string(kSpillName);
  const FileHandle spill = OpenForReading(spillPath, error, false);
  if (!spill.IsOpen()) ThrowIoFailure(FileAction::Open, spillPath, error);
  if (IdentityOf(spill) != spilled) ThrowIoFailure(FileAction::PlaceTaken, spillPath, 0);

  std::vector<std::uint32_t> answers(records_.size());
  for (std::size_t i = 0; i < records_.size(); ++i) answers[i] = records_[i].answers;
  const ThreadOrder threads = OrderThreads(answers);
  // Threads as the index and the pages' links go: by their first message's
  // date, in log order within one date.
  std::vector<std::uint32_t> shown(threads.roots.size());
  for (std::uint32_t t = 0; t < shown.size(); ++t) shown[t] = t;
  std::stable_sort(shown.begin(), shown.end(), [&](std::uint32_t a, std::uint32_t b) {
    return records_[threads.roots[a]].date < records_[threads.roots[b]].date;
  });
  monthPages_ = shown.size() > kThreadsOnIndex;

  std::size_t written = 0;
  while (written < shown.size()) {
    if (!WriteThreadPage(threads, shown, written++, spill, mayStop)) break;
  }
  if (piece_) CloseSearchPiece();
  stoppedInPages_ = written < shown.size();
  if (stoppedInPages_ && stage_->Waits()) {
    // Nothing of this run goes in place: the earlier site stays.
    if (ownStage_) ownStage_->Discard(folder_);
    return;
  }
  shown.resize(written);
  // What the index says is of the threads written.
  summary_.threads = shown.size();
  summary_.messages = 0;
  std::uint32_t first = UINT32_MAX, last = 0;
  for (const std::uint32_t t : shown) {
    summary_.messages += threads.start[t + 1] - threads.start[t];
    for (std::uint32_t i = threads.start[t]; i < threads.start[t + 1]; ++i) {
      first = std::min(first, records_[threads.order[i]].date);
      last = std::max(last, records_[threads.order[i]].date);
    }
  }
  summary_.first = UnpackDate(first);
  summary_.last = UnpackDate(last);
  WriteIndex(threads, shown);
  if (wholeSite_) {
    for (const std::string_view name :
         stage_->Waits() ? std::span<const std::string_view>{} : std::span(kSiteFiles)) {
      std::error_code error;
      const std::filesystem::path path = LongPathForm(folder_.Path() / std::string(name));
      if (std::filesystem::symlink_status(path, error).type() ==
          std::filesystem::file_type::not_found) {
        made_.emplace_back(name);
      }
    }
    const SiteLog log{"", summary_};
    WriteSiteFiles(folder_, std::span(&log, 1), stage_);
  }
  folder_.Remove(std::string(kSpillName));
  spillMade_ = false;
  // A re-run's pages wait for PutInPlace, and go on the disk there.
  if (syncToDisk_ && !stage_->Waits()) folder_.SyncToDisk();
  complete_ = true;
  if (earlierLogs_ != nullptr) {
    // Where this log's messages stand, for the later logs of the id.
    std::string place;
    AppendLinkPath(place, PathText(folder_.Path().filename()));
    for (const std::uint32_t t : shown) {
      const std::uint32_t page = earlierLogs_->AddPage(
          root_ + place + "/" + std::string(Stem(threads.roots[t])) + ".html");
      for (std::uint32_t i = threads.start[t]; i < threads.start[t + 1]; ++i) {
        earlierLogs_->Add(Stem(threads.order[i]), page);
      }
    }
  }
}

std::string HtmlOutput::IndexLinkOf(std::uint32_t root) const {
  const std::string page = monthPages_ ? MonthName(records_[root].date) + ".html" : "index.html";
  return page + "#t" + std::string(Stem(root));
}

void HtmlOutput::ReadSpill(const FileHandle& spill, std::uint64_t at, char* into,
                           std::size_t length) const {
  while (length > 0) {
    std::size_t got = 0;
    if (const int error = ReadAt(spill, at, into, length, got)) {
      ThrowIoFailure(FileAction::Read, folder_.Path() / std::string(kSpillName), error);
    }
    // Cut short by someone.
    if (got == 0)
      ThrowIoFailure(FileAction::PlaceTaken, folder_.Path() / std::string(kSpillName), 0);
    at += got;
    into += got;
    length -= got;
  }
}

void HtmlOutput::LoadThread(const ThreadOrder& threads, std::uint32_t t, const FileHandle& spill) {
  // A thread's messages are mostly near each other in the spill: each run
  // of them is read at once, with the few bytes between them, so that a
  // page costs a read or two. A thread too large to hold is read again
  // message by message as it is copied.
  constexpr std::uint64_t kGap = 16 * 1024;
  const std::uint32_t begin = threads.start[t];
  const std::size_t count = threads.start[t + 1] - begin;
  const auto recordAt = [&](std::size_t i) -> const Record& {
    return records_[threads.order[begin + i]];
  };
  const auto endOf = [](const Record& record) {
    return record.spillAt + record.headLength + record.searchHeadLength + record.textLength;
  };
  heldAt_.assign(count, kNotHeld);
  heldSize_ = 0;
  if (!held_) held_ = std::make_unique_for_overwrite<char[]>(kHeld);
  if (count == 1) {
    // Most threads: one message, one read.
    const Record& record = recordAt(0);
    const std::uint64_t length = endOf(record) - record.spillAt;
    if (length <= kHeld) {
      heldSize_ = static_cast<std::size_t>(length);
      ReadSpill(spill, record.spillAt, held_.get(), heldSize_);
      heldAt_[0] = 0;
    }
    return;
  }
  byPlace_.resize(count);
  for (std::size_t i = 0; i < count; ++i) byPlace_[i] = static_cast<std::uint32_t>(i);
  std::sort(byPlace_.begin(), byPlace_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return recordAt(a).spillAt < recordAt(b).spillAt;
  });
  for (std::size_t k = 0; k < count;) {
    const std::uint64_t from = recordAt(byPlace_[k]).spillAt;
    std::uint64_t to = endOf(recordAt(byPlace_[k]));
    std::size_t last = k + 1;
    while (last < count && recordAt(byPlace_[last]).spillAt <= to + kGap &&
           endOf(recordAt(byPlace_[last])) - from <= kHeld) {
      to = std::max(to, endOf(recordAt(byPlace_[last])));
      ++last;
    }
    if (heldSize_ + (to - from) <= kHeld) {
      const std::size_t base = heldSize_;
      heldSize_ += static_cast<std::size_t>(to - from);
      ReadSpill(spill, from, held_.get() + base, static_cast<std::size_t>(to - from));
      for (std::size_t i = k; i < last; ++i) {
        heldAt_[byPlace_[i]] =
            base + static_cast<std::size_t>(recordAt(byPlace_[i]).spillAt - from);
      }
    }
    k = last;
  }
}

void HtmlOutput::CopyFromSpill(const FileHandle& spill, std::size_t held, std::uint64_t from,
                               std::uint64_t skip, std::uint64_t length, PageFile& page) {
  if (held != kNotHeld) {
    page.Write(std::string_view(held_.get() + held + skip, static_cast<std::size_t>(length)));
    return;
  }
  constexpr std::size_t kWindow = 64 * 1024;
  window_.resize(kWindow);
  for (std::uint64_t at = from + skip, end = from + skip + length; at < end;) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, end - at));
    ReadSpill(spill, at, window_.data(), size);
    page.Write(std::string_view(window_.data(), size));
    at += size;
  }
}

void HtmlOutput::PutMessage(const FileHandle& spill, std::size_t held, std::uint32_t message,
                            PageFile& page) {
  const Record& record = records_[message];
  const auto reply = std::lower_bound(
      unanswered_.begin(), unanswered_.end(), message,
      [](const Unanswered& unanswered, std::uint32_t m) { return unanswered.message < m; });
  if (reply != unanswered_.end() && reply->message == message) {
    CopyFromSpill(spill, held, record.spillAt, 0, reply->at, page);
    html_.clear();
    AppendUnanswered(html_, *reply);
    page.Write(html_);
    CopyFromSpill(spill, held, record.spillAt, reply->at, record.headLength - reply->at, page);
  } else {
    CopyFromSpill(spill, held, record.spillAt, 0, record.headLength, page);
  }
  StartSearchEntry();
  CopyFromSpill(spill, held, record.spillAt, record.headLength, record.searchHeadLength, *piece_);
  textCarry_.clear();
  searched_ = record.foldedLength;
  inBreaks_ = false;
  // A part at a time, so that the texts made of it stay small.
  const std::uint64_t textAt = record.headLength + record.searchHeadLength;
  if (held == kNotHeld) window_.resize(kTextPart);
  for (std::uint64_t at = 0; at < record.textLength;) {
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(kTextPart, record.textLength - at));
    std::string_view part;
    if (held != kNotHeld) {
      part = std::string_view(held_.get() + held + textAt + at, size);
    } else {
      ReadSpill(spill, record.spillAt + textAt + at, window_.data(), size);
      part = std::string_view(window_.data(), size);
    }
    at += size;
    PutText(part, at == record.textLength, page);
  }
  page.Write("</div>\n");
  EndSearchEntry();
}

void HtmlOutput::PutText(std::string_view bytes, bool last, PageFile& page) {
  // Lines are made whole where they can be, so that each is folded at once
  // (a voiced mark joins the kana before it).
  std::string_view text = bytes;
  if (!textCarry_.empty()) {
    textCarry_ += bytes;
    text = textCarry_;
  }
  std::size_t whole = text.size();
  if (!last) {
    const std::size_t lineEnd = text.rfind('\n');
    if (lineEnd != std::string_view::npos) {
      whole = lineEnd + 1;
    } else if (text.size() < kTextPart) {
      whole = 0;  // the rest of the line comes with the next part
    } else {
      whole = CutOfALongLine(text);
    }
  }
  const std::string_view ready = text.substr(0, whole);
  html_.clear();
  folded_.clear();
  if (searched_ + 6 * ready.size() < kSearchTextLimit) {
    // Below the limit whatever it holds (no byte folds to more than six):
    // at once, a line break folded as the lines between.
    AppendCp932AsHtmlAndFolded(html_, folded_, ready);
    page.Write(html_);
    piece_->Write(folded_);
    searched_ += folded_.size();
    if (!ready.empty()) inBreaks_ = breaksSearched_ = ready.back() == '\n';
  } else {
    utf8_.clear();
    AppendCp932AsUtf8(utf8_, ready);
    AppendEscapedHtml(html_, utf8_);
    page.Write(html_);
    FoldText(utf8_);
  }
  if (text.data() == textCarry_.data()) {
    textCarry_.erase(0, whole);
  } else {
    textCarry_.assign(text.substr(whole));
  }
}

void HtmlOutput::FoldText(std::string_view text) {
  // Each line of text is searched while the folded text is below the limit
  // where it starts; the empty lines before a line likewise.
  std::string& out = folded_;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\n') {
      std::size_t end = text.find_first_not_of('\n', at);
      if (end == std::string_view::npos) end = text.size();
      if (!inBreaks_) {
        inBreaks_ = true;
        breaksSearched_ = searched_ < kSearchTextLimit;
      }
      if (breaksSearched_) {
        for (std::size_t i = at; i < end; ++i) piece_->Write("\\n");
        searched_ += 2 * (end - at);
      }
      at = end;
      continue;
    }
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    inBreaks_ = false;
    if (searched_ < kSearchTextLimit) {
      out.clear();
      AppendSearchFoldedJs(out, text.substr(at, end - at));
      piece_->Write(out);
      searched_ += out.size();
    }
    at = end;
  }
}

bool HtmlOutput::WriteThreadPage(const ThreadOrder& threads,
                                 const std::vector<std::uint32_t>& shown, std::size_t at,
                                 const FileHandle& spill, bool mayStop) {
  const std::uint32_t t = shown[at];
  const std::uint32_t root = threads.roots[t];
  PageFile page(folder_, std::string(Stem(root)) + ".html", !stage_->Waits());
  LoadThread(threads, t, spill);
  std::string& out = buffer_;
  out.clear();
  const std::string title = std::string(Subject(root)) + " - " + titleHtml_;
  const std::string logIndex = IndexLinkOf(root);
  AppendPageStart(out, {.title = title, .root = root_, .logIndex = logIndex});
  out += "<h1>";
  out += Subject(root);
  out += "</h1>\n<p class=\"count\">";
  out += DecimalText(threads.start[t + 1] - threads.start[t]);
  out += " 件のメッセージ</p>\n";
  page.Write(out);
  for (std::uint32_t i = threads.start[t]; i < threads.start[t + 1]; ++i) {
    const std::uint32_t message = threads.order[i];
    out.clear();
    out += "<article id=\"m";
    out += Stem(message);
    out += "\" class=\"message";
    if (const std::uint32_t depth = std::min(threads.depth[message], kDeepestIndent); depth > 0) {
      out += " d";
      out += DecimalText(depth);
    }
    out += "\" aria-labelledby=\"h";
    out += Stem(message);
    out += "\">\n";
    page.Write(out);
    PutMessage(spill, heldAt_[i - threads.start[t]], message, page);
    out.clear();
    if (threads.firstReply[message] != kNoMessage) {
      out += "<p class=\"replies\">返信:";
      for (std::uint32_t reply = threads.firstReply[message]; reply != kNoMessage;
           reply = threads.nextReply[reply]) {
        out += " <a href=\"#m";
        out += Stem(reply);
        out += "\">";
        out += Stem(reply);
        out += "</a>";
      }
      out += "</p>\n";
    }
    out += "</article>\n";
    page.Write(out);
  }
  std::string pager = "<nav class=\"pager\" aria-label=\"前後のスレッド\">";
  const auto link = [&](std::size_t other, std::string_view rel, std::string_view words) {
    const std::uint32_t otherRoot = threads.roots[shown[other]];
    pager += "<a rel=\"";
    pager += rel;
    pager += "\" href=\"";
    pager += Stem(otherRoot);
    pager += ".html\">";
    pager += words;
    pager += "<span class=\"subject\">";
    pager += Subject(otherRoot);
    pager += "</span></a>";
  };
  if (at > 0) link(at - 1, "prev", "← 前のスレッド");
  // Asked here, so that the last page written links no page that is not.
  const bool more = at + 1 < shown.size() && (!mayStop || !goOn_ || goOn_());
  if (more) link(at + 1, "next", "次のスレッド →");
  pager += "</nav>\n";
  out.clear();
  AppendPageEnd(out, pager);
  page.Write(out);
  Commit(page);
  // The search pieces filled by its messages after it.
  for (const std::unique_ptr<PageFile>& piece : full_) Commit(*piece);
  full_.clear();
  return more;
}

void HtmlOutput::AppendUnanswered(std::string& out, const Unanswered& reply) const {
  out += "<div><dt>返信先</dt><dd>";
  AppendEscapedHtml(out, reply.number);
  // A message of the number may stand at or after the reply, never one it
  // answers.
  out += earlier_.HasNumber(reply.number) ? "（これより前にこの番号の発言はありません）"
                                          : "（このログにはありません）";
  out += "</dd></div>";
}

void HtmlOutput::AppendThreadList(std::string& out, const ThreadOrder& threads,
                                  std::span<const std::uint32_t> shown) {
  out += "<ul class=\"threads\">\n";
  for (const std::uint32_t t : shown) {
    const std::uint32_t root = threads.roots[t];
    out += "<li id=\"t";
    out += Stem(root);
    out += "\"><a href=\"";
    out += Stem(root);
    out += ".html\">";
    out += Subject(root);
    out += "</a> <span class=\"by\">";
    out += Name(root);
    out += "</span> ";
    AppendTime(out, records_[root].date);
    out += " <span class=\"count\">";
    out += DecimalText(threads.start[t + 1] - threads.start[t]);
    out += " 件</span></li>\n";
  }
  out += "</ul>\n";
}

void HtmlOutput::WriteIndex(const ThreadOrder& threads, const std::vector<std::uint32_t>& shown) {
  // The months, each as the run of threads it holds.
  std::vector<std::pair<std::size_t, std::size_t>> months;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    const std::uint32_t month = MonthOf(records_[threads.roots[shown[at]]].date);
    if (months.empty() ||
        MonthOf(records_[threads.roots[shown[months.back().first]]].date) != month) {
      months.emplace_back(at, at);
    }
    months.back().second = at + 1;
  }
  const auto dateOfRun = [&](const std::pair<std::size_t, std::size_t>& run) {
    return records_[threads.roots[shown[run.first]]].date;
  };

  std::string out;
  AppendPageStart(out, {.title = titleHtml_, .root = root_});
  out += "<h1>";
  out += titleHtml_;
  AppendFileBeside(out, summary_);
  out += "</h1>\n<p class=\"summary\">";
  out += DecimalText(static_cast<std::int64_t>(summary_.messages));
  out += " 件のメッセージ、";
  out += DecimalText(static_cast<std::int64_t>(summary_.threads));
  out += " スレッド（";
  out += ShownDate(summary_.first).substr(0, 10);
  out += "〜";
  out += ShownDate(summary_.last).substr(0, 10);
  out += "）</p>\n<nav aria-label=\"月\"><ul class=\"months\">\n";
  for (const auto& run : months) {
    const std::string name = MonthName(dateOfRun(run));
    out += "<li><a href=\"";
    out += monthPages_ ? name + ".html" : "#y" + name;
    out += "\">";
    out += MonthTitle(dateOfRun(run));
    out += "</a> <span class=\"count\">";
    out += DecimalText(static_cast<std::int64_t>(run.second - run.first));
    out += " スレッド</span></li>\n";
  }
  out += "</ul></nav>\n";
  const std::span<const std::uint32_t> all(shown);
  for (std::size_t m = 0; m < months.size(); ++m) {
    const auto& run = months[m];
    const std::string name = MonthName(dateOfRun(run));
    const std::string title = MonthTitle(dateOfRun(run));
    if (monthPages_) {
      std::string month;
      AppendPageStart(
          month, {.title = title + " - " + titleHtml_, .root = root_, .logIndex = "index.html"});
      month += "<h1>" + title + "</h1>\n";
      AppendThreadList(month, threads, all.subspan(run.first, run.second - run.first));
      // The months before and after, so that a reader goes on without the
      // list of months.
      std::string pager = "<nav class=\"pager\" aria-label=\"前後の月\">";
      const auto link = [&](std::size_t other, std::string_view rel) {
        pager += "<a rel=\"";
        pager += rel;
        pager += "\" href=\"" + MonthName(dateOfRun(months[other])) + ".html\">";
        pager += rel == "prev" ? "← " + MonthTitle(dateOfRun(months[other]))
                               : MonthTitle(dateOfRun(months[other])) + " →";
        pager += "</a>";
      };
      if (m > 0) link(m - 1, "prev");
      if (m + 1 < months.size()) link(m + 1, "next");
      pager += "</nav>\n";
      AppendPageEnd(month, pager);
      PageFile page(folder_, name + ".html", !stage_->Waits());
      page.Write(month);
      Commit(page);
      continue;
    }
    out += "<section aria-labelledby=\"y" + name + "\">\n<h2 id=\"y" + name + "\">" + title +
           "</h2>\n";
    AppendThreadList(out, threads, all.subspan(run.first, run.second - run.first));
    out += "</section>\n";
  }
  AppendPageEnd(out);
  PageFile page(folder_, "index.html", !stage_->Waits());
  page.Write(out);
  Commit(page);
}

}  // namespace pelavoro
