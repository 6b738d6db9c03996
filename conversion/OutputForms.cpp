#include "conversion/OutputForms.h"

#include "html/HtmlSite.h"
#include "mail/MailOutput.h"

namespace pelavoro {
namespace {

// Mail in each of its stores: every log's messages written as they come;
// nothing is kept across the logs, nothing waits for the run's end.
class MailRun : public OutputRun {
 public:
  MailRun(const OutputChoice& output, const HeldOutput* held) : output_(output), held_(held) {}

  std::unique_ptr<MessageOutput> OutputFor(const LogToWrite& log) override {
    OutputChoice output = output_;
    output.folder = log.folder;
    return std::make_unique<MailOutput>(
        output, MailedLog{.id = log.id, .mboxStem = log.mboxStem, .file = log.file}, held_);
  }

 private:
  const OutputChoice output_;
  const HeldOutput* const held_;
};

}  // namespace

std::unique_ptr<OutputRun> OutputRunOf(const OutputChoice& output) {
  if (output.format == MailFormat::Html) return std::make_unique<HtmlSite>();
  return std::make_unique<MailRun>(output, nullptr);
}

std::unique_ptr<OutputRun> OutputRunOf(const OutputChoice& output, const HeldOutput& held,
                                       std::span<const std::string> places) {
  if (output.format == MailFormat::Html) return std::make_unique<HtmlSite>(held.Folder(), places);
  return std::make_unique<MailRun>(output, &held);
}

}  // namespace pelavoro
