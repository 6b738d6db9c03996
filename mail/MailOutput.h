// A run's messages written as mail: the header block and text of each in
// the chosen encoding, into the store of the chosen form.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mail/MailStores.h"
#include "mail/MessageWriter.h"
#include "mail/OutputFolder.h"
#include "mail/StandardHeader.h"
#include "messages/LogSplitter.h"
#include "options/ConversionOptions.h"

namespace pelavoro {

class QuotedPrintableLine;
class FromQuoter;

struct MailRequest {
  std::filesystem::path outputFolder;
  // Its name without extension names the mbox and, by default, the log id.
  std::filesystem::path logPath;
  // The subject prefix as typed (UTF-8); empty for none.
  std::string prefix;
  MailEncoding encoding = MailEncoding::ShiftJis;
  MailFormat format = MailFormat::Eml;
  // Tells this log's message ids from another's; empty: from the log's name.
  std::string logId;
  // A file never written (the log), whatever its name.
  std::optional<FileIdentity> keep;
  // Names the mbox instead of the log's name, when not empty.
  std::filesystem::path mboxStem{};
  // Puts the messages on the disk once written.
  bool syncToDisk = true;
  // Keeps other runs out of the output folder; false when the caller holds
  // its lock already (a run over many logs).
  bool lockFolder = true;
  // Where a Maildir's messages are now; null: looked up for this log.
  const MaildirNames* maildirNames = nullptr;
};

class MailOutput : public MessageSink {
 public:
  explicit MailOutput(const MailRequest& request);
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
  // The mbox file or the output folder.
  std::filesystem::path Written() const { return store_->Written(); }

 private:
  void End();
  void Emit(std::string_view lines, bool quotedPrintable);
  // A quoted-printable line as the output has it, with its line end.
  void AppendPhysicalLine(std::string& out, std::string_view physical);
  // The body's transfer encoding is chosen here, once per message.
  void WriteHead(bool quotedPrintable);
  void EmitSpool();

  const MailEncoding encoding_;
  const bool syncToDisk_;
  const bool onceOnly_;  // a message another log had is written once
  const std::string logId_;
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
