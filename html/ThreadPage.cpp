#include "html/ThreadPage.h"

#include <algorithm>
#include <string>

#include "html/HtmlText.h"
#include "html/PageFrame.h"
#include "html/SiteNames.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

// Deeper replies are indented no further, so that text stays wide on a phone.
constexpr std::uint32_t kDeepestIndent = 4;

void AppendUnanswered(std::string& out, const LogRecords& records, const UnansweredReply& reply) {
  out += "<div><dt>返信先</dt><dd>";
  AppendEscapedHtml(out, reply.number);
  // A message of the number may stand at or after the reply, never one it
  // answers.
  out += records.names.HasNumber(reply.number) ? "（これより前にこの番号の発言はありません）"
                                               : "（このログにはありません）";
  out += "</dd></div>";
}

// The message `message`, at `i` in its thread: its html into `page` and its
// search entry.
void PutMessage(const LogRecords& records, std::size_t i, std::uint32_t message,
                ThreadPageParts& parts, SiteFile& page) {
  const MessageRecord& record = records.messages[message];
  if (const UnansweredReply* reply = records.UnansweredOf(message)) {
    parts.bytes.Copy(i, record, 0, reply->at, page);
    std::string words;
    AppendUnanswered(words, records, *reply);
    page.Write(words);
    parts.bytes.Copy(i, record, reply->at, record.headLength - reply->at, page);
  } else {
    parts.bytes.Copy(i, record, 0, record.headLength, page);
  }
  SiteFile& entry = parts.search.StartEntry();
  parts.bytes.Copy(i, record, record.headLength, record.searchHeadLength, entry);
  parts.text.Begin(record.foldedLength);
  // A part at a time, so that the texts made of it stay small.
  for (std::uint64_t at = 0; at < record.textLength;) {
    const auto size = static_cast<std::size_t>(
        std::min<std::uint64_t>(ThreadBytes::kTextPart, record.textLength - at));
    const std::string_view part = parts.bytes.TextPart(i, record, at, size);
    at += size;
    parts.text.Put(part, at == record.textLength, page, entry);
  }
  page.Write("</div>\n");
  parts.search.EndEntry();
}

}  // namespace

bool WriteThreadPage(const LogView& log, std::size_t at, ThreadPageParts parts,
                     const std::function<bool()>& goOn) {
  const LogRecords& records = log.records;
  const ThreadOrder& threads = log.threads;
  const std::uint32_t t = log.shown[at];
  const std::uint32_t root = threads.roots[t];
  const std::unique_ptr<SiteFile> page = parts.folder.Create(ThreadPageName(records.Stem(root)));
  parts.bytes.Load(records, threads, t);
  std::string out;
  const std::string title = std::string(records.Subject(root)) + " - " + std::string(log.titleHtml);
  const std::string logIndex = log.IndexLinkOf(root);
  AppendPageStart(out, {.title = title, .root = log.root, .logIndex = logIndex});
  out += "<h1>";
  out += records.Subject(root);
  out += "</h1>\n<p class=\"count\">";
  out += DecimalText(log.Count(t));
  out += " 件のメッセージ</p>\n";
  page->Write(out);
  for (std::uint32_t i = threads.start[t]; i < threads.start[t + 1]; ++i) {
    const std::uint32_t message = threads.order[i];
    out.clear();
    out += "<article id=\"m";
    out += records.Stem(message);
    out += "\" class=\"message";
    if (const std::uint32_t depth = std::min(threads.depth[message], kDeepestIndent); depth > 0) {
      out += " d";
      out += DecimalText(depth);
    }
    out += "\" aria-labelledby=\"h";
    out += records.Stem(message);
    out += "\">\n";
    page->Write(out);
    PutMessage(records, i - threads.start[t], message, parts, *page);
    out.clear();
    if (threads.firstReply[message] != kNoMessage) {
      out += "<p class=\"replies\">返信:";
      for (std::uint32_t reply = threads.firstReply[message]; reply != kNoMessage;
           reply = threads.nextReply[reply]) {
        out += " <a href=\"#m";
        out += records.Stem(reply);
        out += "\">";
        out += records.Stem(reply);
        out += "</a>";
      }
      out += "</p>\n";
    }
    out += "</article>\n";
    page->Write(out);
  }
  std::string pager = "<nav class=\"pager\" aria-label=\"前後のスレッド\">";
  const auto link = [&](std::size_t other, std::string_view rel, std::string_view words) {
    const std::uint32_t otherRoot = log.Root(other);
    pager += "<a rel=\"";
    pager += rel;
    pager += "\" href=\"";
    pager += ThreadPageName(records.Stem(otherRoot));
    pager += "\">";
    pager += words;
    pager += "<span class=\"subject\">";
    pager += records.Subject(otherRoot);
    pager += "</span></a>";
  };
  if (at > 0) link(at - 1, "prev", "← 前のスレッド");
  // Asked here, so that the last page written links no page that is not.
  const bool more = at + 1 < log.shown.size() && goOn();
  if (more) link(at + 1, "next", "次のスレッド →");
  pager += "</nav>\n";
  out.clear();
  AppendPageEnd(out, pager);
  page->Write(out);
  parts.folder.Put(*page);
  // The search pieces filled by its messages after it.
  parts.search.PutFull();
  return more;
}

}  // namespace pelavoro
