// Where a run's messages go and in which form: the message files of the
// log's time, or standard mail in .eml files, one mbox or a Maildir.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/ConvertLogFile.h"
#include "conversion/MessageFile.h"

namespace pelavoro {

class QuotedPrintableLine;
class FromQuoter;

struct MessageHead {
  MessageValues values;
  LogDate date;
};

class MailOutput {
 public:
  // `keep` is a file never written (the log), whatever its name.
  MailOutput(const ConversionRequest& request, std::optional<FileIdentity> keep);
  ~MailOutput();
  MailOutput(const MailOutput&) = delete;
  MailOutput& operator=(const MailOutput&) = delete;

  // Ends the message before, if any, and starts this one with its header block.
  void Begin(MessageHead head);
  bool InMessage() const { return inMessage_; }
  // Whole lines of the log, each ended by CR LF, as text of the message.
  void Text(std::string_view lines);
  // One line of the log, without its end, as text of the message.
  void TextLine(std::string_view line);
  // A line of the log too long to be held, in pieces: `first` with its
  // start, `last` with its end.
  void TextPiece(std::string_view piece, bool first, bool last);
  // Ends the last message and puts everything in its place.
  void Finish();
  // Stops part way: the message being written goes, the whole ones before
  // it stay in their place.
  void StopAtWholeMessage();
  // The mbox file or the output folder.
  std::filesystem::path Written() const;

 private:
  void End();
  void StartBody(std::string_view firstLines);
  void Emit(std::string_view lines, bool quotedPrintable);
  // A line as the output has it: its line end, and mbox quoting.
  void AppendPhysicalLine(std::string& out, std::string_view physical);
  void WriteHead(bool quotedPrintable);
  void EmitSpool();
  void CloseMbox();
  void PutMboxInPlace();

  const ConversionRequest& request_;
  const std::string logId_;
  const std::string_view lineEnd_;
  std::unique_ptr<OutputFolder> folder_;  // the output folder
  std::unique_ptr<FolderLock> lock_;
  std::unique_ptr<OutputFolder> tmpFolder_;  // Maildir tmp
  std::unique_ptr<OutputFolder> curFolder_;  // Maildir cur
  std::string mboxTemporaryName_;
  FileIdentity mboxIdentity_;
  // A closed file not yet renamed into place, removed if the run stops.
  const OutputFolder* pendingFolder_ = nullptr;
  std::string pendingName_;
  MessageWriter writer_;
  MessageHead head_;
  std::string fileName_;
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
