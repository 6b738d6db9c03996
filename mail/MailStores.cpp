#include "mail/MailStores.h"

#include <optional>

#include "file/FileFailure.h"
#include "file/PathText.h"
#include "messages/MessageIds.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

class EmlStore : public MailStore {
 public:
  explicit EmlStore(const OutputFolder& folder) : folder_(folder) {}

  void Begin(const MessageHead& head, MessageWriter& writer) override {
    writer.Open(folder_, head.values.messageStem + ".eml");
  }
  void End(const MessageHead&, MessageWriter& writer) override { writer.Close(); }
  void Finish(MessageWriter&) override {}
  void Stop(MessageWriter& writer) override { writer.Abandon(); }
  // The writer removes an open file; every file closed is whole.
  std::size_t LeaveWholeOnly(MessageWriter&, std::size_t ended) noexcept override { return ended; }
  std::filesystem::path WrittenTo() const override { return folder_.Path(); }
  std::string_view LineEnd() const override { return "\r\n"; }

 private:
  const OutputFolder& folder_;
};

// Each message is written in tmp and renamed into cur once whole, so that a
// reader never sees half a message.
class MaildirStore : public MailStore {
 public:
  MaildirStore(const OutputFolder& folder, const std::string& logId, const MaildirNames* names)
      : folder_(folder),
        tmp_(folder, "tmp"),
        cur_(folder, "cur"),
        new_(folder, "new"),
        logId_(logId),
        names_(names) {
    if (names_ == nullptr) names_ = &ownNames_.emplace(folder.Path());
  }

  void Begin(const MessageHead& head, MessageWriter& writer) override {
    // Named by the message, so that converting the log again replaces it.
    fileName_ = DecimalText(SecondsSinceEpoch(head.date)) + "." + logId_ + "." +
                head.values.messageStem + ".pelavoro";
    // Where the system allows it, a file with no name in tmp, named in cur
    // once whole: one file made a message, not a file made and renamed.
    if (!writer.OpenUnnamed(tmp_, fileName_)) writer.Open(tmp_, fileName_);
  }
  void End(const MessageHead& head, MessageWriter& writer) override {
    const OutputFolder* target = &cur_;
    // Seen, since the messages were read long ago.
    std::string name = fileName_ + kMaildirInfoSeparator + "2,S";
    if (const std::optional<MaildirPlace> place = names_->Find(fileName_)) {
      // Where a reader or a sync tool put it, with their flags.
      target = place->folder == "new" ? &new_ : &cur_;
      name = place->name;
    }
    if (writer.IsUnnamed()) {
      writer.CloseUnnamed(SecondsSinceEpoch(head.date), *target, name);
      return;
    }
    closedInTmp_ = true;
    writer.Close(SecondsSinceEpoch(head.date));
    tmp_.Rename(fileName_, *target, name);
    closedInTmp_ = false;
  }
  void Finish(MessageWriter&) override {}
  void Stop(MessageWriter& writer) override { writer.Abandon(); }
  std::size_t LeaveWholeOnly(MessageWriter&, std::size_t ended) noexcept override {
    // A file closed but not renamed into cur.
    if (closedInTmp_) tmp_.Remove(fileName_);
    closedInTmp_ = false;
    return ended;
  }
  std::filesystem::path WrittenTo() const override { return folder_.Path(); }
  std::string_view LineEnd() const override { return "\n"; }

 private:
  const OutputFolder& folder_;
  OutputFolder tmp_, cur_, new_;
  const std::string logId_;
  std::optional<MaildirNames> ownNames_;
  const MaildirNames* names_;
  std::string fileName_;
  bool closedInTmp_ = false;
};

// The messages go into a hidden file renamed into place at the end, so that
// a mail program never reads a half-written mbox; a run that stops keeps the
// messages written whole.
class MboxStore : public MailStore {
 public:
  MboxStore(const OutputFolder& folder, const std::filesystem::path& logStem)
      : folder_(folder), temporaryName_("." + PathText(logStem) + ".mbox.partial") {
    std::filesystem::path name = logStem;
    name += ".mbox";
    name_ = PathText(name);
  }

  void Begin(const MessageHead& head, MessageWriter& writer) override {
    if (!writer.IsOpen()) {
      writer.Open(folder_, temporaryName_);
      identity_ = writer.Identity();
    }
    writer.Write("From " + MemberAddress(head.values.header.memberId) + " " + MboxDate(head.date) +
                 "\n");
  }
  void End(const MessageHead&, MessageWriter& writer) override {
    writer.Write("\n");
    writer.MarkWhole();
  }
  void Finish(MessageWriter& writer) override { Close(writer); }
  void Stop(MessageWriter& writer) override {
    if (writer.IsOpen() && writer.HasWhole()) {
      writer.CutToWhole();
      Close(writer);
    } else {
      writer.Abandon();
    }
  }
  std::size_t LeaveWholeOnly(MessageWriter& writer, std::size_t ended) noexcept override {
    if (closedUnplaced_) {
      closedUnplaced_ = false;
      folder_.Remove(temporaryName_);
      return 0;
    }
    // Closed and in place: all of them.
    if (!writer.IsOpen()) return placed_ ? ended : 0;
    if (!writer.LeaveWholeOnly()) return 0;
    const std::size_t whole = writer.WholeWritten();
    try {
      PutInPlace();
    } catch (const IoFailureError&) {
      folder_.Remove(temporaryName_);  // the run's failure is told already
      return 0;
    }
    placed_ = true;
    return whole;
  }
  std::filesystem::path WrittenTo() const override { return folder_.Path() / PathFromUtf8(name_); }
  std::string_view LineEnd() const override { return "\n"; }
  bool SplitsAtFromLines() const override { return true; }

 private:
  void Close(MessageWriter& writer) {
    if (!writer.IsOpen()) return;
    closedUnplaced_ = true;
    writer.Sync();
    writer.Close();
    PutInPlace();
    closedUnplaced_ = false;
    placed_ = true;
  }
  void PutInPlace() { folder_.RenameOwn(temporaryName_, identity_, folder_, name_); }

  const OutputFolder& folder_;
  const std::string temporaryName_;
  std::string name_;
  FileIdentity identity_{};
  bool closedUnplaced_ = false;
  bool placed_ = false;  // closed and in place under its name
};

}  // namespace

std::unique_ptr<MailStore> MakeMailStore(MailFormat format, const OutputFolder& folder,
                                         const std::filesystem::path& logStem,
                                         const std::string& logId,
                                         const MaildirNames* maildirNames) {
  switch (format) {
    case MailFormat::Mbox:
      return std::make_unique<MboxStore>(folder, logStem);
    case MailFormat::Maildir:
      return std::make_unique<MaildirStore>(folder, logId, maildirNames);
    case MailFormat::Eml:
    case MailFormat::Html:  // never mail: the html layer writes it
      break;
  }
  return std::make_unique<EmlStore>(folder);
}

}  // namespace pelavoro
