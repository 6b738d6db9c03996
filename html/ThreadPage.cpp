/*
 * Writes the pages of one thread and feeds its messages to the search on the way. WriteThreadPage
 * loads the thread's bytes once, then walks the messages in thread order through one or more page
 * files, wrapping each in an article with links to its replies. PutMessage fills the article from
 * the spilled head and text and adds the same message to the search data. At the last page the
 * caller's `goOn` decides whether the next thread is linked, and the return value passes that
 * decision back.
 */
#include "html/ThreadPage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "html/HtmlText.h"
#include "html/PageFrame.h"
#include "html/SiteNames.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

// Deeper replies are indented no further, so that text stays wide on a phone.
constexpr std::uint32_t kDeepestIndent = 4;

// The number is escaped here because it comes as plain text; the note after it depends on whether
// the log holds that number at all.
void AppendUnanswered(std::string& out, const LogRecords& records, const UnansweredReply& reply) {
  out += "<div><dt>返信先</dt><dd>";
  AppendEscapedHtml(out, reply.number);
  // A message of the number may stand at or after the reply, never one it
  // answers.
  out += records.names.HasNumber(reply.number) ? "（これより前にこの番号の発言はありません）"
                                               : "（このログにはありません）";
  out += "</dd></div>";
}

// The message `message`, at `i` in its thread: its html into `page`, whose
// name is `pageName`, with the page that holds the message it answers, and
// its texts to the search.
void PutMessage(const LogView& log, std::size_t i, std::uint32_t message, ThreadPageParts& parts,
                SiteFile& page, std::string_view pageName) {
  const LogRecords& records = log.records;
  const MessageRecord& record = records.messages[message];
  // The head is copied in two pieces around the place where something is inserted. With headLength
  // 400 and answerAt 250, bytes 0–250 go out, then the page name, then 250–400. With nothing to
  // insert it stays 0 and the head goes out whole.
  std::uint32_t at = 0;  // of the head copied so far
  if (const UnansweredReply* reply = records.UnansweredOf(message)) {
    parts.bytes.Copy(i, record, 0, reply->at, page);
    std::string words;
    AppendUnanswered(words, records, *reply);
    page.Write(words);
    at = reply->at;
  } else if (record.answerAt != 0) {
    parts.bytes.Copy(i, record, 0, record.answerAt, page);
    // An answered message on this same page needs no page name, so nothing is inserted.
    if (log.PartOf(record.answers) != log.PartOf(message)) page.Write(log.PageOf(record.answers));
    at = record.answerAt;
  }
  parts.bytes.Copy(i, record, at, record.headLength - at, page);
  // Its subject, name and member ID, each after its length.
  const std::string head(parts.bytes.Part(i, record, record.headLength, record.searchHeadLength));
  // Each field is a 4-byte length in the machine's own byte order, then its bytes, with no
  // padding, hence the memcpy. Lengths of 5, 3 and 0 put the fields at 4, 13 and 20.
  std::string_view fields[3];
  for (std::size_t from = 0, f = 0; f < 3; ++f) {
    std::uint32_t length = 0;
    std::memcpy(&length, head.data() + from, sizeof length);
    fields[f] = std::string_view(head).substr(from + sizeof length, length);
    from += sizeof length + length;
  }
  parts.text.Begin();
  // A part at a time, so that the texts made of it stay small.
  for (std::uint64_t from = 0; from < record.textLength;) {
    // A text of 150000 bytes goes out as 65536, 65536 and 18928. An empty text makes no Put call
    // at all.
    const auto size = static_cast<std::size_t>(
        std::min<std::uint64_t>(ThreadBytes::kTextPart, record.textLength - from));
    const std::string_view part = parts.bytes.TextPart(i, record, from, size);
    // Moved on before Put, so that the comparison there is true for the last part only.
    from += size;
    parts.text.Put(part, from == record.textLength, page);
  }
  page.Write("</div>\n");
  parts.search.Add(parts.log, {.page = pageName,
                               .stem = records.Stem(message),
                               .subject = fields[0],
                               .name = fields[1],
                               .memberId = fields[2],
                               .text = parts.text.Searched(),
                               .date = record.date});
}

}  // namespace

// `at` is a place among the shown threads, not a thread number; the previous and next links go by
// the same order. The result is true when the next thread has been linked and so has to be
// written.
bool WriteThreadPage(const LogView& log, std::size_t at, ThreadPageParts parts,
                     const std::function<bool()>& goOn) {
  const LogRecords& records = log.records;
  const ThreadOrder& threads = log.threads;
  const std::uint32_t t = log.shown[at];
  const std::uint32_t root = threads.roots[t];
  const std::uint32_t pages = log.PartsOf(t);
  // Once for the thread, before any message is put: PutMessage's index counts within the thread
  // loaded here, across all its pages.
  parts.bytes.Load(records, threads, t);
  const std::string title = std::string(records.Subject(root)) + " - " + std::string(log.titleHtml);
  const std::string logIndex = log.IndexLinkOf(root);
  std::string out;
  bool more = false;
  // `i` runs on from page to page and is never set back. Each page takes messages until one
  // belongs to another part, so the parts have to follow each other in thread order.
  for (std::uint32_t i = threads.start[t], part = 0; part < pages; ++part) {
    // Every page of the thread is named after its root message, whichever message the page begins
    // with.
    const std::string stem = ThreadPartStem(records.Stem(root), part);
    const std::unique_ptr<SiteFile> page = parts.folder.Create(stem + ".html");
    out.clear();
    AppendPageStart(out, {.title = title, .root = log.root, .logIndex = logIndex});
    out += "<h1>";
    out += records.Subject(root);
    out += "</h1>\n<p class=\"count\">";
    out += DecimalText(log.Count(t));
    out += " 件のメッセージ</p>\n";
    page->Write(out);
    const std::uint32_t first = i;
    for (; i < threads.start[t + 1] && log.PartOf(threads.order[i]) == part; ++i) {
      const std::uint32_t message = threads.order[i];
      out.clear();
      out += "<article id=\"m";
      out += records.Stem(message);
      out += "\" class=\"message";
      // A root gets no depth class; a reply at depth 7 gets "d4", as does one at depth 4.
      if (const std::uint32_t depth = std::min(threads.depth[message], kDeepestIndent); depth > 0) {
        out += " d";
        out += DecimalText(depth);
      }
      out += "\" aria-labelledby=\"h";
      out += records.Stem(message);
      out += "\">\n";
      page->Write(out);
      PutMessage(log, i - threads.start[t], message, parts, *page, stem + ".html");
      out.clear();
      if (threads.firstReply[message] != kNoMessage) {
        out += "<p class=\"replies\">返信:";
        // The replies form a chain: firstReply gives the first, nextReply each one after it, until
        // kNoMessage.
        for (std::uint32_t reply = threads.firstReply[message]; reply != kNoMessage;
             reply = threads.nextReply[reply]) {
          out += " <a href=\"";
          // A reply on this page is linked by its fragment alone; one on another page of the
          // thread needs that page's name in front.
          if (log.PartOf(reply) != part) out += log.PageOf(reply);
          out += "#m";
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
    std::string pager;
    if (pages > 1) {
      // Which part of the thread the page is, and the way to the others.
      pager += "<nav class=\"pager\" aria-label=\"スレッドのページ\">";
      if (part > 0) {
        pager += "<a rel=\"prev\" href=\"" + ThreadPartStem(records.Stem(root), part - 1) +
                 ".html\">← 前のページ</a>";
      }
      // Counted from 1 within the thread, with `i` now one past the page's last message. A thread
      // starting at 100 whose second page holds 150 up to 179 shows "51〜80".
      pager += "<span class=\"part\">" + DecimalText(first - threads.start[t] + 1) + "〜" +
               DecimalText(i - threads.start[t]) + " 件目（" + DecimalText(part + 1) + " / " +
               DecimalText(pages) + " ページ）</span>";
      if (part + 1 < pages) {
        pager += "<a rel=\"next\" href=\"" + ThreadPartStem(records.Stem(root), part + 1) +
                 ".html\">次のページ →</a>";
      }
      pager += "</nav>\n";
    }
    pager += "<nav class=\"pager\" aria-label=\"前後のスレッド\">";
    // `other` is a place among the shown threads. The link leads to the page named for that
    // thread's root.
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
    // Asked at the thread's last page, so that the last page written links
    // no page that is not.
    if (part + 1 == pages) {
      // The size test comes first, so `goOn` is not asked after the last shown thread, and it is
      // asked at most once per thread. When it says no, the page gets no next link and the caller
      // is told to stop.
      more = at + 1 < log.shown.size() && goOn();
      if (more) link(at + 1, "next", "次のスレッド →");
    }
    pager += "</nav>\n";
    out.clear();
    AppendPageEnd(out, pager);
    page->Write(out);
    // Put only once the page is complete, so the thread's pages are put in reading order.
    parts.folder.Put(*page);
  }
  return more;
}

}  // namespace pelavoro
