/*
 * Writes the files that stand once at the top of a site: the style sheet, the search script, the
 * type face with its licence, the search page, and for several logs the table that links them. The
 * two public functions build each page as one string between AppendPageStart and AppendPageEnd,
 * then hand it to WriteWhole, which creates, fills and puts the file. The search page carries the
 * log names and search counts as JSON, so the search data has to be finished before WriteSiteFiles
 * is called. Nothing is kept from one call to the next.
 */
#include "html/SitePages.h"

#include <memory>
#include <utility>

#include "html/HtmlText.h"
#include "html/PageFrame.h"
#include "html/SearchText.h"
#include "html/ShownDates.h"
#include "html/SiteNames.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

#include "SiteTexts.inc"

void WriteWhole(SiteFolder& folder, const std::string& name, std::string_view bytes) {
  const std::unique_ptr<SiteFile> file = folder.Create(name);
  // Style sheets and scripts start with the mark; other files go out exactly as given. It has to
  // be the very first thing written, since a later run's LookBeforeWriting judges a file by how it
  // begins and stops the run at one it doesn't recognise.
  if (name.ends_with(".css") || name.ends_with(".js")) file->Write(kScriptMark);
  file->Write(bytes);
  // Last, because Put either commits the file or leaves it waiting under its hidden name; a Write
  // that throws never gets this far.
  folder.Put(*file);
}

// Fills the two placeholders of the script text with tables built in C++. Only the first
// occurrence of each mark is replaced, and a mark that is not found is passed over without an
// error, so renaming one here means renaming it in the script text too.
std::string SearchScript() {
  std::string script(kSearchScriptText);
  for (const auto& [mark, table] :
       {std::pair<std::string_view, std::string>{"%HALF_WIDTH_KATAKANA%", HalfWidthKatakanaTable()},
        {"%PAIRED_CHARACTERS%", PairedCharactersJs()}}) {
    const std::size_t at = script.find(mark);
    if (at != std::string::npos) script.replace(at, mark.size(), table);
  }
  return script;
}

// The site's logs and its search data as the search script reads them
// (JSON).
std::string SearchJson(std::span<const SiteLog> logs, const SearchIndexWritten& search) {
  std::string json = "{\"logs\":[";
  for (const SiteLog& log : logs) {
    // Compares addresses within the span: a comma goes before each log but the first, and an empty
    // span gives an empty array.
    if (&log != logs.data()) json += ",";
    // A log titled "A" from the file "b.log" is listed as "A（b.log）"; one whose title is its file
    // name is listed once, without brackets.
    json += "\"";
    // Two logs of one forum are told apart by their files.
    AppendJsString(json, log.summary.title == log.summary.file
                             ? log.summary.title
                             : log.summary.title + "（" + log.summary.file + "）");
    json += "\"";
  }
  const auto number = [](std::size_t n) { return DecimalText(static_cast<std::int64_t>(n)); };
  json += "],\"messages\":" + number(search.messages) +
          ",\"perPiece\":" + number(kMessagesPerPiece) +
          ",\"termPieces\":" + number(search.termPieces) + "}";
  return json;
}

}  // namespace

void WriteSiteFiles(SiteFolder& folder, std::span<const SiteLog> logs,
                    const SearchIndexWritten& search) {
  WriteWhole(folder, std::string(kStyleSheet), kStyleSheetText);
  WriteWhole(folder, std::string(kSearchScript), SearchScript());
  WriteWhole(folder, std::string(kMonoFace), MonoFaceBytes());
  WriteWhole(folder, std::string(kMonoFaceLicence), MonoFaceLicenceText());
  std::string page;
  AppendPageStart(page, {.title = "検索", .root = ""});
  // The form sends a GET to this same page, so a search reloads it with `q` and `order` in the
  // address. The status line, the result list and the pager start out empty.
  page +=
      "<h1>検索</h1>\n"
      "<form class=\"search\" role=\"search\" action=\"search.html\" method=\"get\">"
      "<label for=\"q\">件名・名前・ID・本文</label>"
      "<input id=\"q\" name=\"q\" type=\"search\" autocomplete=\"off\">"
      "<label for=\"order\">順序</label><select id=\"order\" name=\"order\">"
      "<option value=\"new\">新しい順</option><option value=\"old\">古い順</option></select>"
      "<button type=\"submit\">検索</button></form>\n"
      "<p class=\"hint\">空白で区切った語をすべて含むメッセージを探します。"
      "\"…\" で囲んだ語句は、そのままの並びで探します。</p>\n"
      "<p id=\"status\" role=\"status\" aria-live=\"polite\"></p>\n"
      "<noscript><p>検索にはスクリプトを有効にしてください。</p></noscript>\n"
      "<ol id=\"results\" class=\"results\" aria-busy=\"false\"></ol>\n"
      "<nav id=\"pages\" class=\"pager\" aria-label=\"検索結果のページ\" hidden></nav>\n";
  // The browser does not run a script element of this type, only keeps its text. It stands before
  // search.js so that it is already in the document when that script runs.
  std::string after = "<script type=\"application/json\" id=\"pelavoro-search\">";
  after += SearchJson(logs, search);
  after += "</script>\n<script src=\"search.js\"></script>\n";
  AppendPageEnd(page, after);
  WriteWhole(folder, std::string(kSearchPage), page);
}

void WriteSiteIndex(SiteFolder& folder, std::span<const SiteLog> logs,
                    std::string_view folderName) {
  // Titled for what it is, its folder's name ("~EML") beside.
  std::string folderHtml;
  // Escaped once here and then used as HTML in both the page title and the heading.
  AppendEscapedHtml(folderHtml, ReadableName(folderName));
  std::string page;
  AppendPageStart(page, {.title = "ログ一覧 - " + folderHtml, .root = ""});
  std::size_t messages = 0;
  for (const SiteLog& log : logs) messages += log.summary.messages;
  page += "<h1>ログ一覧 <span class=\"file\">" + folderHtml +
          "</span></h1>\n<p class=\"summary\">" +
          DecimalText(static_cast<std::int64_t>(logs.size())) + " 個のログ、" +
          DecimalText(static_cast<std::int64_t>(messages)) +
          " 件のメッセージ</p>\n<table class=\"logs\">\n<thead><tr><th scope=\"col\">ログ</th>"
          "<th scope=\"col\">メッセージ</th><th scope=\"col\">期間</th></tr></thead>\n<tbody>\n";
  for (const SiteLog& log : logs) {
    // `place` already ends with "/", so "index.html" follows directly: "a/" gives "a/index.html".
    page += "<tr><td><a href=\"";
    AppendLinkPath(page, log.place);
    page += "index.html\">";
    AppendEscapedHtml(page, log.summary.title);
    page += "</a>";
    AppendFileBeside(page, log.summary);
    // The dates and the count stay whole on a phone: the name wraps instead.
    page += "</td><td class=\"n\">" + DecimalText(static_cast<std::int64_t>(log.summary.messages)) +
            " 件</td><td><span class=\"day\">" + ShownDay(log.summary.first) +
            "〜</span><span class=\"day\">" + ShownDay(log.summary.last) + "</span></td></tr>\n";
  }
  page += "</tbody>\n</table>\n";
  AppendPageEnd(page);
  WriteWhole(folder, std::string(kIndexPage), page);
}

}  // namespace pelavoro
