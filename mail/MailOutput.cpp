#include "mail/MailOutput.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "file/FileFailure.h"
#include "file/FileHandle.h"
#include "file/PathText.h"
#include "mail/ClassicHeader.h"
#include "mail/StandardHeader.h"
#include "mail/SubjectPrefix.h"
#include "text/ByteString.h"
#include "text/CodePage.h"
#include "text/Cp932Decoder.h"

namespace pelavoro {
namespace {

constexpr std::string_view kCrLf = "\r\n";
// Longest line that 8bit text may hold, line end not counted.
constexpr std::size_t kMaxEightBitLine = 998;
// Text held back before the head is written; a longer message goes
// quoted-printable, whatever its lines, so that memory stays flat.
constexpr std::size_t kSpoolLimit = 1024 * 1024;
constexpr std::size_t kMaxQuotedPrintableLine = 76;

// A line that an mbox reader would take for the start of a message once
// its ">" are removed (mboxrd).
bool NeedsFromQuote(std::string_view line) {
  const std::size_t start = line.find_first_not_of('>');
  return start != std::string_view::npos && line.substr(start).starts_with("From ");
}

// Whether whole lines of the log hold one that an mbox reader reads as
// "From " (after an LF, a lone one inside a line too). "From " is searched
// for first: most texts have none. The bytes are code page 932 or UTF-8:
// ">" and LF are never part of a double-byte character.
bool HoldsFromLine(std::string_view lines) {
  for (std::size_t at = 0; (at = lines.find("From ", at)) != std::string_view::npos; at += 5) {
    std::size_t start = at;
    while (start > 0 && lines[start - 1] == '>') --start;
    if (start == 0 || lines[start - 1] == '\n') return true;
  }
  return false;
}

// Calls `handle` with each line of `lines` (CR LF ended), without its end.
template <typename Handler>
void ForEachLine(std::string_view lines, Handler&& handle) {
  // A CR only ever ends a line of the log.
  while (!lines.empty()) {
    const auto* end = static_cast<const char*>(std::memchr(lines.data(), '\r', lines.size()));
    if (end == nullptr) {
      handle(lines);
      return;
    }
    const auto length = static_cast<std::size_t>(end - lines.data());
    handle(lines.substr(0, length));
    lines.remove_prefix(std::min(lines.size(), length + kCrLf.size()));
  }
}

// A run over many logs holds the lock for all of them; one log alone takes it.
std::optional<FolderLock> LockUnlessHeld(const HeldOutput* held, const OutputFolder& folder) {
  if (held != nullptr) return std::nullopt;
  return std::optional<FolderLock>(std::in_place, folder);
}

}  // namespace

// One text line in quoted-printable, fed in one piece or more, cut into
// lines of at most 76 characters by soft line breaks ("=" at the end).
class QuotedPrintableLine {
 public:
  // `endsLine`: the last byte of `bytes` is the last of the line, where a
  // blank must be escaped.
  // In an mbox, "F" and ">" are escaped at the start of a line, so that no
  // line is ever taken for the start of a message and none needs quoting.
  explicit QuotedPrintableLine(bool escapeLineStart) : escapeLineStart_(escapeLineStart) {}

  template <typename Put>
  void Add(std::string_view bytes, bool endsLine, Put&& put) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      const bool last = endsLine && i + 1 == bytes.size();
      Encode(byte, last);
      if (physical_.size() + encoded_.size() > kMaxQuotedPrintableLine - 1) {
        physical_ += '=';
        put(std::string_view(physical_));
        physical_.clear();
        Encode(byte, last);  // now at the start of a line
      }
      physical_ += encoded_;
    }
    if (endsLine) {
      put(std::string_view(physical_));
      physical_.clear();
    }
  }

 private:
  // `byte` as it goes at the end of the physical line so far.
  void Encode(unsigned char byte, bool last) {
    encoded_.clear();
    const bool lineStartEscape =
        escapeLineStart_ && physical_.empty() && (byte == 'F' || byte == '>');
    if (!lineStartEscape &&
        ((byte >= 33 && byte <= 126 && byte != '=') || ((byte == ' ' || byte == '\t') && !last))) {
      encoded_ += static_cast<char>(byte);
    } else {
      AppendHexEscape(encoded_, byte);
    }
  }

  const bool escapeLineStart_;
  std::string physical_;
  std::string encoded_;
};

// Quotes, as mboxrd does, every line that a reader would take for the start
// of a message: one more ">" in front of ">"s followed by "From ". A line is
// what the reader splits at, an LF, so a lone LF inside a log line starts
// one too. Bytes come in pieces of any size; the start of a line waits
// until it is told apart.
class FromQuoter {
 public:
  void Add(std::string_view bytes, std::string& out) {
    static constexpr std::string_view kFrom = "From ";
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (!atLineStart_) {
        const auto* lineFeed =
            static_cast<const char*>(std::memchr(bytes.data() + i, '\n', bytes.size() - i));
        const std::size_t end = lineFeed == nullptr
                                    ? bytes.size()
                                    : static_cast<std::size_t>(lineFeed - bytes.data()) + 1;
        out.append(bytes.data() + i, end - i);
        i = end;
        atLineStart_ = lineFeed != nullptr;
        continue;
      }
      const char byte = bytes[i];
      if (matched_ == 0 && byte == '>') {
        ++quotes_;
        ++i;
      } else if (byte == kFrom[matched_]) {
        ++i;
        if (++matched_ == kFrom.size()) {
          out += '>';
          Release(out);
        }
      } else {
        Release(out);
      }
    }
  }

  // The end of a line: what was held goes out as it is.
  void EndLine(std::string& out) {
    Release(out);
    atLineStart_ = true;
  }

 private:
  void Release(std::string& out) {
    out.append(quotes_, '>');
    out.append("From ", matched_);
    quotes_ = matched_ = 0;
    atLineStart_ = false;
  }

  bool atLineStart_ = true;
  std::size_t quotes_ = 0;   // ">" held at the start of the line
  std::size_t matched_ = 0;  // bytes of "From " held after them
};

namespace {

// Appends whole lines, each ended by CR LF, with LF ends instead, in one
// pass: at every LF (a lone one inside a line too, where an mbox reader
// splits as well) the next line is looked at, and with `quoteFrom` one read
// as "From " gets one more ">" (mboxrd).
void AppendWithLineFeeds(std::string& out, std::string_view lines, bool quoteFrom) {
  const char* next = lines.data();
  const char* const end = next + lines.size();
  while (next < end) {
    if (quoteFrom && (*next == 'F' || *next == '>') &&
        NeedsFromQuote({next, static_cast<std::size_t>(end - next)})) {
      out += '>';
    }
    const auto* lineFeed =
        static_cast<const char*>(std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
    if (lineFeed == nullptr) {
      out.append(next, end);
      return;
    }
    // A CR only ever comes before the LF that ends a line of the log.
    const char* const stop = lineFeed > next && lineFeed[-1] == '\r' ? lineFeed - 1 : lineFeed;
    out.append(next, stop);
    out += '\n';
    next = lineFeed + 1;
  }
}

}  // namespace

MailOutput::MailOutput(const OutputChoice& output, const MailedLog& log, const HeldOutput* held)
    : encoding_(output.encoding),
      held_(held),
      skipsEarlierLogsMessages_(output.format == MailFormat::Maildir),
      classicPrefix_(Utf8ToCp932(output.prefix)),
      folder_(output.folder, log.file),
      lock_(LockUnlessHeld(held, folder_)),
      store_(MakeMailStore(output.format, folder_, log.mboxStem, log.id,
                           held != nullptr ? held->Maildir() : nullptr)),
      lineEnd_(store_->LineEnd()),
      quoteFromLines_(store_->SplitsAtFromLines()),
      standardHeader_(PrefixText(output.prefix), log.id, lineEnd_),
      quotedPrintableLine_(std::make_unique<QuotedPrintableLine>(quoteFromLines_)),
      fromQuoter_(std::make_unique<FromQuoter>()) {}

MailOutput::~MailOutput() {
  // A run that stops before Finish leaves no incomplete file behind; the
  // writer removes a file that is still open.
  store_->LeaveWholeOnly(writer_);
}

void MailOutput::Begin(MessageHead head) {
  if (inMessage_) End();
  // A Maildir holds each message once: one an earlier log of the run had is
  // left out, and its text is passed over as text outside any message is.
  if (head.values.inEarlierLog && skipsEarlierLogsMessages_) return;
  head_ = std::move(head);
  inMessage_ = true;
  bodyStarted_ = headWritten_ = quotedPrintable_ = false;
  spool_.clear();
  longestLine_ = 0;
  fromLine_ = false;
  store_->Begin(head_, writer_);
  if (encoding_ == MailEncoding::ShiftJis) WriteHead(false);
}

void MailOutput::WriteHead(bool quotedPrintable) {
  quotedPrintable_ = quotedPrintable;
  headWritten_ = true;
  if (encoding_ == MailEncoding::ShiftJis) {
    headBuffer_.clear();
    AppendHeaderBlock(headBuffer_, head_.values, classicPrefix_);
    if (lineEnd_ == kCrLf) {
      writer_.Write(headBuffer_);
    } else {
      emitBuffer_.clear();
      AppendWithLineFeeds(emitBuffer_, headBuffer_, false);
      writer_.Write(emitBuffer_);
    }
  } else {
    headBuffer_.clear();
    standardHeader_.Append(headBuffer_, head_.values, quotedPrintable);
    writer_.Write(headBuffer_);
  }
}

void MailOutput::TextLine(std::string_view line) {
  lineBuffer_.assign(line);
  lineBuffer_ += kCrLf;
  Text(lineBuffer_, line.size());
}

void MailOutput::Text(std::string_view lines, std::size_t longestLine) {
  if (!bodyStarted_) {
    bodyStarted_ = true;
    // Text right after the head would be read as more header lines.
    if (!lines.starts_with(kCrLf)) Text(kCrLf, 0);
  }
  if (encoding_ == MailEncoding::ShiftJis) {
    Emit(lines, false);
    return;
  }
  if (headWritten_) {
    std::string& decoded = decodeBuffer_;
    decoded.clear();
    AppendCp932AsUtf8(decoded, lines);
    Emit(decoded, quotedPrintable_);
    return;
  }
  // Decoded straight into the spool. A byte of code page 932 takes at most
  // three in UTF-8, so only a line of more than a third of the 8bit limit
  // is measured again once decoded (and an mbox looks for "From " lines).
  const std::size_t start = spool_.size();
  AppendCp932AsUtf8(spool_, lines);
  if (quoteFromLines_ && !fromLine_) fromLine_ = HoldsFromLine(lines);
  if (longestLine > kMaxEightBitLine / 3) {
    ForEachLine(std::string_view(spool_).substr(start), [this](std::string_view line) {
      longestLine_ = std::max(longestLine_, line.size());
    });
  }
  if (spool_.size() > kSpoolLimit) EmitSpool();
}

void MailOutput::EmitSpool() {
  // In an mbox a line read as "From " goes quoted-printable, as "=46rom ":
  // every reader shows it exactly, with no ">" left to undo.
  WriteHead(longestLine_ > kMaxEightBitLine || spool_.size() > kSpoolLimit || fromLine_);
  Emit(spool_, quotedPrintable_);
  spool_.clear();
}

void MailOutput::AppendPhysicalLine(std::string& out, std::string_view physical) {
  // A quoted-printable line of an mbox never starts with "F" or ">" (both
  // are escaped there), so none needs quoting.
  out += physical;
  out += lineEnd_;
}

void MailOutput::Emit(std::string_view lines, bool quotedPrintable) {
  if (!quotedPrintable && !quoteFromLines_ && lineEnd_ == kCrLf) {
    writer_.Write(lines);
    return;
  }
  // Lines are put together in one piece and written at once.
  std::string& out = emitBuffer_;
  out.clear();
  if (!quotedPrintable) {
    AppendWithLineFeeds(out, lines, quoteFromLines_);
  } else {
    const auto put = [&](std::string_view physical) { AppendPhysicalLine(out, physical); };
    ForEachLine(lines, [&](std::string_view line) { quotedPrintableLine_->Add(line, true, put); });
  }
  writer_.Write(out);
}

void MailOutput::TextPiece(std::string_view piece, bool first, bool last) {
  if (first && !bodyStarted_) {
    bodyStarted_ = true;
    if (!(piece.empty() && last)) Text(kCrLf, 0);
  }
  if (encoding_ == MailEncoding::ShiftJis) {
    if (!quoteFromLines_) {
      writer_.Write(piece);
      if (last) writer_.Write(lineEnd_);
      return;
    }
    std::string& out = emitBuffer_;
    out.clear();
    fromQuoter_->Add(piece, out);
    if (last) {
      fromQuoter_->EndLine(out);
      out += lineEnd_;
    }
    writer_.Write(out);
    return;
  }
  // A line this long is over the 8bit limit: the head goes out now, and the
  // text quoted-printable.
  if (!headWritten_) {
    longestLine_ = std::max(longestLine_, kMaxEightBitLine + 1);
    EmitSpool();
  }
  // A character cut between two pieces waits for its second byte.
  std::string& bytes = pieceBuffer_;
  bytes.swap(carry_);
  carry_.clear();
  bytes += piece;
  if (!last) {
    const std::size_t whole = WithoutCutCharacter(bytes).size();
    carry_.assign(bytes, whole, std::string::npos);
    bytes.resize(whole);
  }
  std::string& decoded = decodeBuffer_;
  decoded.clear();
  AppendCp932AsUtf8(decoded, bytes);
  std::string& out = emitBuffer_;
  out.clear();
  quotedPrintableLine_->Add(decoded, last,
                            [&](std::string_view physical) { AppendPhysicalLine(out, physical); });
  writer_.Write(out);
}

void MailOutput::End() {
  if (!headWritten_) EmitSpool();
  inMessage_ = false;
  store_->End(head_, writer_);
}

void MailOutput::Finish() {
  if (inMessage_) End();
  store_->Finish(writer_);
  // Once the run says the messages are written, they are on the disk.
  if (held_ == nullptr) folder_.SyncToDisk();
}

void MailOutput::StopAtWholeMessage() {
  inMessage_ = false;
  store_->Stop(writer_);
  if (held_ == nullptr) folder_.SyncToDisk();
}

}  // namespace pelavoro
