// A run's messages written as mail: each message's place opened and closed
// by the store of the chosen form, its header block and text written by the
// body writer of the chosen encoding.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mail/BodyWriter.h"
#include "mail/HeldOutput.h"
#include "mail/MailStores.h"
#include "mail/MessageWriter.h"
#include "mail/OutputFolder.h"
#include "messages/MessageOutput.h"
#include "options/ConversionOptions.h"

namespace pelavoro {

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
  void Stop() override;
  void EndWholeMessage() override;
  std::filesystem::path WrittenTo() const override { return store_->WrittenTo(); }
  std::optional<std::size_t> LeaveWholeOnly() noexcept override;

 private:
  void EndMessage();

  const HeldOutput* const held_;
  // A Maildir holds each message once: one an earlier log had is left out.
  const bool skipsEarlierLogsMessages_;
  OutputFolder folder_;
  std::optional<FolderLock> lock_;
  std::unique_ptr<MailStore> store_;
  MessageWriter writer_;
  // Chosen once for the run, by its encoding.
  std::unique_ptr<BodyWriter> body_;
  MessageHead head_;
  bool inMessage_ = false;
  bool bodyStarted_ = false;
  std::size_t whole_ = 0;   // messages ended, each written whole
  std::string lineBuffer_;  // reused from line to line
};

}  // namespace pelavoro
