// A run's messages written as mail: the header block and text of each in
// the chosen encoding, into the store of the chosen form.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mail/HeldOutput.h"
#include "mail/MailStores.h"
#include "mail/MessageWriter.h"
#include "mail/OutputFolder.h"
#include "mail/StandardHeader.h"
#include "messages/MessageOutput.h"
#include "options/ConversionOptions.h"

namespace pelavoro {

class QuotedPrintableLine;
class FromQuoter;

// The log whose messages are written, as the run names it.
struct MailedLog {
  // Tells this log's message ids from another's; escaped (LogIdOf).
  std::string id;
  // Names the mbox file.
  std::filesystem::path mboxStem;
  // The log itself: never written, whatever its name in the output folder.
  std::optional<FileIdentity> file;
};

class MailOutput : public MessageOutput {
 public:
  // Writes into `output.folder`. With `held` null the output holds the
  // folder's lock itself and puts the folder on the disk once the messages
  // are written; else the run over many logs that holds `held` does both.
  MailOutput(const OutputChoice& output, const MailedLog& log, const HeldOutput* held);
  ~MailOutput() override;
  MailOutput(const MailOutput&) = delete;
  MailOutput& operator=(const MailOutput&) = delete;

  void Begin(MessageHead head) override;
  bool InMessage() const override { return inMessage_; }
  void Text(std::string_view lines, std::size_t longestLine) override;
  void TextLine(std::string_view line) override;
  void TextPiece(std::string_view piece, bool first, bool last) override;
  void Finish() override;
  void StopAtWholeMessage() override;
  std::filesystem::path WrittenTo() const override { return store_->WrittenTo(); }

 private:
  void End();
  void Emit(std::string_view lines, bool quotedPrintable);
  // A quoted-printable line as the output has it, with its line end.
  void AppendPhysicalLine(std::string& out, std::string_view physical);
  // The body's transfer encoding is chosen here, once per message.
  void WriteHead(bool quotedPrintable);
  void EmitSpool();

  const MailEncoding encoding_;
  const HeldOutput* const held_;
  // A Maildir holds each message once: one an earlier log had is left out.
  const bool skipsEarlierLogsMessages_;
  // The prefix as the classic form writes it: code page 932.
  const std::string classicPrefix_;
  OutputFolder folder_;
  std::optional<FolderLock> lock_;
  std::unique_ptr<MailStore> store_;
  const std::string_view lineEnd_;
  const bool quoteFromLines_;
  StandardHeaderWriter standardHeader_;
  std::string headBuffer_;
  MessageWriter writer_;
  MessageHead head_;
  bool inMessage_ = false;
  bool bodyStarted_ = false;
  bool headWritten_ = false;
  bool quotedPrintable_ = false;
  // UTF-8 text waits here (in CR LF lines) until the message ends or grows
  // too large, so that its transfer encoding can be chosen before the head.
  std::string spool_;
  std::size_t longestLine_ = 0;
  bool fromLine_ = false;  // the text holds a line an mbox reader reads as "From "
  // Reused from line to line, so that text costs no allocation per line.
  std::string lineBuffer_;
  std::string decodeBuffer_;
  std::string emitBuffer_;
  std::string pieceBuffer_;
  std::string carry_;  // half a character at the end of the last piece
  std::unique_ptr<QuotedPrintableLine> quotedPrintableLine_;
  std::unique_ptr<FromQuoter> fromQuoter_;
};

}  // namespace pelavoro
