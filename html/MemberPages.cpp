#include "html/MemberPages.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "html/HtmlText.h"
#include "html/PageFrame.h"
#include "html/SiteNames.h"
#include "text/ByteString.h"

namespace pelavoro {

void MemberPages::Add(std::size_t log, std::string_view memberId, PackedDate date,
                      std::string_view row) {
  const auto [found, added] =
      byId_.try_emplace(std::string(memberId), static_cast<std::uint32_t>(ids_.size()));
  if (added) ids_.emplace_back(memberId);
  entries_.push_back({.member = found->second,
                      .date = date,
                      .log = static_cast<std::uint32_t>(log),
                      .length = static_cast<std::uint32_t>(row.size()),
                      .at = spill_->Written()});
  spill_->Write(row);
}

void MemberPages::Write(SiteFolder& folder) {
  std::erase_if(entries_, [&](const Entry& entry) { return dropped_.contains(entry.log); });
  spill_->EndWriting();
  // By member, each one's by date; one date in the run's order of logs and
  // each log's order.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.member, a.date, a.log, a.at) < std::tie(b.member, b.date, b.log, b.at);
  });
  struct Counted {
    std::uint32_t member;
    std::string idHtml;
    std::size_t messages;
  };
  std::vector<Counted> counts;
  std::string row, out, scratch;
  for (std::size_t from = 0; from < entries_.size();) {
    const std::uint32_t member = entries_[from].member;
    std::size_t to = from;
    while (to < entries_.size() && entries_[to].member == member) ++to;
    std::string idHtml;
    AppendCp932AsHtml(idHtml, ids_[member], scratch);
    const std::unique_ptr<SiteFile> page = folder.Create(MemberPageName(ids_[member]));
    out.clear();
    AppendPageStart(out, {.title = idHtml + " のメッセージ", .root = ""});
    out += "<h1>" + idHtml + " のメッセージ</h1>\n<p class=\"summary\">";
    out += DecimalText(static_cast<std::int64_t>(to - from));
    out += " 件のメッセージ</p>\n<ol class=\"dates\">\n";
    page->Write(out);
    for (std::size_t i = from; i < to; ++i) {
      row.resize(entries_[i].length);
      spill_->Read(entries_[i].at, row.data(), row.size());
      page->Write("<li>");
      page->Write(row);
      page->Write("</li>\n");
    }
    out.clear();
    out += "</ol>\n";
    AppendPageEnd(out);
    page->Write(out);
    folder.Put(*page);
    counts.push_back({member, std::move(idHtml), to - from});
    from = to;
  }
  // The list, by ID.
  std::sort(counts.begin(), counts.end(),
            [&](const Counted& a, const Counted& b) { return ids_[a.member] < ids_[b.member]; });
  out.clear();
  AppendPageStart(out, {.title = "メンバー一覧", .root = ""});
  out += "<h1>メンバー一覧</h1>\n<p class=\"summary\">";
  out += DecimalText(static_cast<std::int64_t>(counts.size()));
  out += " 人</p>\n<ul class=\"members\">\n";
  for (const Counted& counted : counts) {
    out += "<li><a href=\"";
    out += MemberPageName(ids_[counted.member]);
    out += "\">";
    out += counted.idHtml;
    out += "</a> <span class=\"count\">";
    out += DecimalText(static_cast<std::int64_t>(counted.messages));
    out += " 件</span></li>\n";
  }
  out += "</ul>\n";
  AppendPageEnd(out);
  const std::unique_ptr<SiteFile> list = folder.Create(std::string(kMembersPage));
  list->Write(out);
  folder.Put(*list);
}

}  // namespace pelavoro
