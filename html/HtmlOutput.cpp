#include "html/HtmlOutput.h"

#include <utility>

namespace pelavoro {

HtmlOutput::HtmlOutput(HtmlLogPlace place, std::unique_ptr<OutputFolder> own)
    : own_(std::move(own)),
      place_(std::move(place)),
      folder_(own_ ? *own_ : *place_.folder),
      staged_(folder_, *place_.stage),
      spill_(folder_),
      collector_(spill_, place_.file, place_.root, place_.earlier) {}

HtmlOutput::~HtmlOutput() { RemoveWhatItMade(); }

void HtmlOutput::Finish() {
  collector_.Finish();
  WritePages(true);
}

void HtmlOutput::Stop() {
  // The message being read goes; the whole ones before it get their pages,
  // unless the earlier site stays: then none.
  collector_.Stop();
  if (place_.stage->Waits()) return;
  WritePages(false);
}

void HtmlOutput::WritePages(bool mayStop) {
  if (collector_.Records().messages.empty()) return;
  spill_.EndWriting();
  const auto goOn = [&] { return !mayStop || !place_.goOn || place_.goOn(); };
  pages_ = WriteLogPages(collector_.Records(), spill_,
                         {.folder = staged_,
                          .search = *place_.search,
                          .log = place_.log,
                          .root = place_.root,
                          .file = place_.file,
                          .replacing = place_.stage->Waits(),
                          .earlier = place_.earlier,
                          .link = place_.link,
                          .members = place_.members,
                          .fromTop = place_.fromTop},
                         goOn);
  if (!pages_.summary) return;
  spill_.Remove();
  if (place_.written) place_.written(*pages_.summary, staged_);
  complete_ = true;
}

std::optional<std::size_t> HtmlOutput::StoppedAt() const {
  if (!pages_.stopped) return std::nullopt;
  return pages_.summary ? pages_.summary->messages : 0;
}

std::size_t HtmlOutput::RemoveWhatItMade() noexcept {
  // A log that is its own site takes away what waits; a run over many logs
  // puts its own in place or not at its end.
  if (place_.wholeSite) place_.stage->Discard(folder_);
  if (complete_) return 0;
  return staged_.RemoveWhatThisRunMade();
}

}  // namespace pelavoro
