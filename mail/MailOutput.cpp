#include "mail/MailOutput.h"

#include "mail/ClassicBody.h"
#include "mail/StandardBody.h"
#include "mail/SubjectPrefix.h"
#include "text/CodePage.h"

namespace pelavoro {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// A run over many logs holds the lock for all of them; one log alone takes it.
std::optional<FolderLock> LockUnlessHeld(const HeldOutput* held, const OutputFolder& folder) {
  if (held != nullptr) return std::nullopt;
  return std::optional<FolderLock>(std::in_place, folder);
}

// The body writer of `encoding`, writing with the store's line end.
std::unique_ptr<BodyWriter> BodyWriterOf(MailEncoding encoding, const std::string& prefix,
                                         const std::string& logId, const MailStore& store,
                                         MessageWriter& writer) {
  if (encoding == MailEncoding::ShiftJis) {
    return std::make_unique<ClassicBody>(writer, Utf8ToCp932(prefix), store.LineEnd(),
                                         store.SplitsAtFromLines());
  }
  return std::make_unique<StandardBody>(writer, PrefixText(prefix), logId, store.LineEnd(),
                                        store.SplitsAtFromLines());
}

}  // namespace

MailOutput::MailOutput(const OutputChoice& output, const MailedLog& log, const HeldOutput* held)
    : held_(held),
      skipsEarlierLogsMessages_(output.format == MailFormat::Maildir),
      folder_(output.folder, log.file),
      lock_(LockUnlessHeld(held, folder_)),
      store_(MakeMailStore(output.format, folder_, log.mboxStem, log.id,
                           held != nullptr ? held->Maildir() : nullptr)),
      body_(BodyWriterOf(output.encoding, output.prefix, log.id, *store_, writer_)) {}

MailOutput::~MailOutput() {
  // A run that stops before Finish leaves no incomplete file behind; the
  // writer removes a file that is still open.
  LeaveWholeOnly();
}

std::optional<std::size_t> MailOutput::LeaveWholeOnly() noexcept {
  return store_->LeaveWholeOnly(writer_, whole_);
}

void MailOutput::Begin(MessageHead head) {
  if (inMessage_) EndMessage();
  // A Maildir holds each message once: one an earlier log of the run had is
  // left out, and its text is passed over as text outside any message is.
  if (head.values.inEarlierLog && skipsEarlierLogsMessages_) return;
  head_ = std::move(head);
  inMessage_ = true;
  bodyStarted_ = false;
  store_->Begin(head_, writer_);
  body_->Begin(head_.values);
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
    if (!lines.starts_with(kCrLf)) body_->Text(kCrLf, 0);
  }
  body_->Text(lines, longestLine);
}

void MailOutput::TextPiece(std::string_view piece, bool first, bool last) {
  if (first && !bodyStarted_) {
    bodyStarted_ = true;
    if (!(piece.empty() && last)) body_->Text(kCrLf, 0);
  }
  body_->TextPiece(piece, last);
}

void MailOutput::EndMessage() {
  body_->End();
  inMessage_ = false;
  store_->End(head_, writer_);
  ++whole_;
}

void MailOutput::Finish() {
  if (inMessage_) EndMessage();
  store_->Finish(writer_);
  // Once the run says the messages are written, they are on the disk.
  if (held_ == nullptr) folder_.SyncToDisk();
}

void MailOutput::EndWholeMessage() {
  if (inMessage_) EndMessage();
}

void MailOutput::Stop() {
  inMessage_ = false;
  store_->Stop(writer_);
  if (held_ == nullptr) folder_.SyncToDisk();
}

}  // namespace pelavoro
