// Where the messages of each output form are put: a file of its own per
// message (.eml, Maildir) or one mbox file for all. The message's bytes
// come from the mail output; a store opens, closes and places the files.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "mail/MaildirNames.h"
#include "mail/MessageWriter.h"
#include "mail/OutputFolder.h"
#include "messages/Message.h"
#include "options/ConversionOptions.h"

namespace pelavoro {

class MailStore {
 public:
  virtual ~MailStore() = default;
  // Opens the place of the message `head` in `writer`.
  virtual void Begin(const MessageHead& head, MessageWriter& writer) = 0;
  // The message is written whole: closes or marks it.
  virtual void End(const MessageHead& head, MessageWriter& writer) = 0;
  // Every message is written: what is still open goes into its place.
  virtual void Finish(MessageWriter& writer) = 0;
  // Stops part way: the message being written goes, the whole ones stay.
  virtual void Stop(MessageWriter& writer) = 0;
  // The run ends without Finish (a failure): leaves only whole messages.
  // Of the `ended` messages, how many stay whole.
  virtual std::size_t LeaveWholeOnly(MessageWriter& writer, std::size_t ended) noexcept = 0;
  // The mbox file, or the output folder.
  virtual std::filesystem::path WrittenTo() const = 0;
  // "\r\n" for .eml files, "\n" for the others.
  virtual std::string_view LineEnd() const = 0;
  // An mbox reader starts a message at every line "From ...".
  virtual bool SplitsAtFromLines() const { return false; }
};

// The store of `format` in `folder`. `logStem` names the mbox; `logId`
// (escaped) goes into Maildir names; `maildirNames`, where a Maildir's
// messages are now (null: looked up by the store).
std::unique_ptr<MailStore> MakeMailStore(MailFormat format, const OutputFolder& folder,
                                         const std::filesystem::path& logStem,
                                         const std::string& logId,
                                         const MaildirNames* maildirNames = nullptr);

}  // namespace pelavoro
