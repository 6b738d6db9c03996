/*
 * Collects message rows during a run and turns them into one page per member and a list of
 * members. Add sends each row's html to the spill and keeps a small entry with its place there;
 * Write leaves out the entries of dropped logs, sorts the rest so that a member's stand together,
 * and reads the rows back in that order. Write comes after the last Add and Drop, since it ends
 * the spill's writing.
 */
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
  // The place is taken before the row is written, so it is where the row begins.
  entries_.push_back({.id = std::string(memberId),
                      .date = date,
                      .log = static_cast<std::uint32_t>(log),
                      .length = static_cast<std::uint32_t>(row.size()),
                      .at = spill_->Written()});
  spill_->Write(row);
}

void MemberPages::Write(SiteFolder& folder) {
  // Done before the counting, so that the totals leave dropped logs out; their rows stay in the
  // spill unread.
  std::erase_if(entries_, [&](const Entry& entry) { return dropped_.contains(entry.log); });
  spill_->EndWriting();
  // By member ID, each one's by date; one date in the run's order of logs
  // and each log's order. The list goes as the members do.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.id, a.date, a.log, a.at) < std::tie(b.id, b.date, b.log, b.at);
  });
  // The list gives its total ahead of its items, so the runs of equal IDs are counted first: IDs
  // a, a, b give 2.
  std::size_t members = 0;
  for (std::size_t from = 0; from < entries_.size(); ++members) {
    std::size_t to = from;
    while (to < entries_.size() && entries_[to].id == entries_[from].id) ++to;
    from = to;
  }
  const std::unique_ptr<SiteFile> list = folder.Create(std::string(kMembersPage));
  std::string row, out, scratch, idHtml;
  AppendPageStart(out, {.title = "メンバー一覧", .root = ""});
  out += "<h1>メンバー一覧</h1>\n<p class=\"summary\">";
  out += DecimalText(static_cast<std::int64_t>(members));
  out += " 人</p>\n<ul class=\"members\">\n";
  list->Write(out);
  for (std::size_t from = 0; from < entries_.size();) {
    const std::string& id = entries_[from].id;
    std::size_t to = from;
    while (to < entries_.size() && entries_[to].id == id) ++to;
    idHtml.clear();
    AppendCp932AsHtml(idHtml, id, scratch);
    const std::unique_ptr<SiteFile> page = folder.Create(MemberPageName(id));
    out.clear();
    AppendPageStart(out, {.title = idHtml + " のメッセージ", .root = ""});
    out += "<h1>" + idHtml + " のメッセージ</h1>\n<p class=\"summary\">";
    out += DecimalText(static_cast<std::int64_t>(to - from));
    out += " 件のメッセージ</p>\n<ol class=\"dates\">\n";
    page->Write(out);
    // Rows were spilled in the order of Add, so each is read by its own place and length.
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
    out.clear();
    out += "<li><a href=\"";
    out += MemberPageName(id);
    out += "\">";
    out += idHtml;
    out += "</a> <span class=\"count\">";
    out += DecimalText(static_cast<std::int64_t>(to - from));
    out += " 件</span></li>\n";
    list->Write(out);
    from = to;
  }
  out.clear();
  out += "</ul>\n";
  AppendPageEnd(out);
  list->Write(out);
  folder.Put(*list);
}

}  // namespace pelavoro
