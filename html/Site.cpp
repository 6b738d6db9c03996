/*
 * Builds the files that the logs of a site share and hands each one to the site's stage.
 * WriteSiteFiles makes the style sheet, the search script with its folding tables filled in, and
 * the search page, which carries the list of logs as JSON. WriteSiteIndex makes the table that
 * links the logs. Both build a file whole in memory and pass it to WriteWhole, while the small
 * helpers format dates, names and links for them.
 */
#include "html/Site.h"

#include <cstdio>
#include <utility>

#include "html/HtmlText.h"
#include "html/Page.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

#include "SiteTexts.inc"

// Everything but a page gets kScriptMark in front, a comment in both CSS and JavaScript. A page
// goes out as given, since its text already begins with what AppendPageStart wrote.
void WriteWhole(const OutputFolder& folder, const std::string& name, std::string_view bytes,
                SiteStage* stage) {
  PageFile file(folder, name, !stage->Waits());
  if (!name.ends_with(".html")) file.Write(kScriptMark);
  file.Write(bytes);
  stage->Put(file);
}

// Fills the C++ side's own tables into the script, so that words typed by a reader fold as the
// stored texts did. If the two differed, a search would miss messages that hold the word.
std::string SearchScript() {
  std::string script(kSearchScript);
  for (const auto& [mark, table] :
       {std::pair<std::string_view, std::string>{"%HALF_WIDTH_KATAKANA%", HalfWidthKatakanaTable()},
        {"%PAIRED_CHARACTERS%", PairedCharactersJs()}}) {
    // Only the first place of each mark is filled, and a mark that is not found leaves the script
    // as it is.
    const std::size_t at = script.find(mark);
    if (at != std::string::npos) script.replace(at, mark.size(), table);
  }
  return script;
}

// The site's logs as the search script reads them (JSON).
std::string LogsJson(std::span<const SiteLog> logs) {
  std::string json = "[";
  for (const SiteLog& log : logs) {
    // Longer than the opening bracket means that a log came before. No logs at all give "[]".
    if (json.size() > 1) json += ",";
    json += "{\"place\":\"";
    std::string link;
    // Two layers, in this order: first the path as a link, then that link as the inside of a
    // string.
    AppendLinkPath(link, log.place);
    AppendJsString(json, link);
    json += "\",\"title\":\"";
    // Two logs of one forum are told apart by their files.
    AppendJsString(json, log.summary.title == log.summary.file
                             ? log.summary.title
                             : log.summary.title + "（" + log.summary.file + "）");
    json += "\",\"pieces\":";
    json += DecimalText(static_cast<std::int64_t>(log.summary.searchPieces));
    json += "}";
  }
  return json + "]";
}

std::string DayOf(const LogDate& date) { return ShownDate(date).substr(0, 10); }

// "1997/03/04 05:06" with `between` for "/" and `before` for " " (asked
// for every message: put together by hand); false for a date whose fields
// do not fit their digits.
bool AppendDate(std::string& out, const LogDate& date, char between, char before) {
  // The range checks come before any output, so the callers can format anew after false without
  // clearing half a date.
  const int fields[] = {date.month, date.day, date.hour, date.minute};
  if (date.year < 0 || date.year > 9999) return false;
  for (const int field : fields) {
    if (field < 0 || field > 99) return false;
  }
  const auto two = [&](int value) {
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
  };
  // The year goes out as two pairs: 1997 as 19 and 97.
  two(date.year / 100);
  two(date.year % 100);
  out += between;
  two(date.month);
  out += between;
  two(date.day);
  out += before;
  two(date.hour);
  out += ':';
  two(date.minute);
  return true;
}

}  // namespace

std::string SearchPieceName(std::size_t number) {
  // 12 gives "search-0012.js" and 12345 gives "search-12345.js", as the width is a minimum. Even a
  // number of 20 digits needs 31 bytes with the closing zero.
  char name[32];
  std::snprintf(name, sizeof name, "search-%04zu.js", number);
  return name;
}

std::string ShownDate(const LogDate& date) {
  std::string text;
  if (AppendDate(text, date, '/', ' ')) return text;
  // Reached for a year or field too wide for its digits, which %04d and %02d write at full length
  // instead of cutting.
  char slow[32];
  std::snprintf(slow, sizeof slow, "%04d/%02d/%02d %02d:%02d", date.year, date.month, date.day,
                date.hour, date.minute);
  return slow;
}

std::string MachineDate(const LogDate& date) {
  std::string text;
  if (AppendDate(text, date, '-', 'T')) return text + "+09:00";
  char slow[40];
  std::snprintf(slow, sizeof slow, "%04d-%02d-%02dT%02d:%02d+09:00", date.year, date.month,
                date.day, date.hour, date.minute);
  return slow;
}

void AppendLinkPath(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    // Without the cast a byte above 127 could be negative, and its shift would index outside kHex.
    // Working by bytes, "あ" (E3 81 82) becomes "%E3%81%82", while "/" stays as the separator of
    // folders.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~' ||
        byte == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
}

void AppendFileBeside(std::string& out, const HtmlLogSummary& log) {
  // Equal names mean that the title is already the file's name, so there is nothing to add.
  if (log.title == log.file) return;
  out += " <span class=\"file\">";
  AppendEscapedHtml(out, log.file);
  out += "</span>";
}

void WriteSiteFiles(const OutputFolder& folder, std::span<const SiteLog> logs, SiteStage* stage) {
  // The names are those of kSiteFiles.
  WriteWhole(folder, "style.css", kStyleSheet, stage);
  WriteWhole(folder, "search.js", SearchScript(), stage);
  std::string page;
  AppendPageStart(page, {.title = "検索", .root = ""});
  // The form sends its words to this same page as `q` in the address, so a search can be linked to
  // and reloaded.
  page +=
      "<h1>検索</h1>\n"
      "<form class=\"search\" role=\"search\" action=\"search.html\" method=\"get\">"
      "<label for=\"q\">件名・名前・ID・本文</label>"
      "<input id=\"q\" name=\"q\" type=\"search\" autocomplete=\"off\">"
      "<button type=\"submit\">検索</button></form>\n"
      "<p id=\"status\" role=\"status\" aria-live=\"polite\"></p>\n"
      "<noscript><p>検索にはスクリプトを有効にしてください。</p></noscript>\n"
      "<ol id=\"results\" class=\"results\"></ol>\n";
  // The data element stands before the script, so it is already in the document when search.js
  // runs. Browsers do not execute its JSON type, and AppendJsString escapes "<", so no title can
  // close the element early.
  std::string after = "<script type=\"application/json\" id=\"pelavoro-logs\">";
  after += LogsJson(logs);
  after += "</script>\n<script src=\"search.js\"></script>\n";
  AppendPageEnd(page, after);
  WriteWhole(folder, "search.html", page, stage);
}

void WriteSiteIndex(const OutputFolder& folder, std::span<const SiteLog> logs,
                    std::string_view folderName, SiteStage* stage) {
  // Titled for what it is, its folder's name ("~EML") beside.
  std::string folderHtml;
  // Escaped once here, because the same text goes into both the page's title and its heading.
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
    page += "<tr><td><a href=\"";
    // The place ends in "/", so "forum/" gives "forum/index.html".
    AppendLinkPath(page, log.place);
    page += "index.html\">";
    AppendEscapedHtml(page, log.summary.title);
    page += "</a>";
    AppendFileBeside(page, log.summary);
    // The dates and the count stay whole on a phone: the name wraps instead.
    page += "</td><td class=\"n\">" + DecimalText(static_cast<std::int64_t>(log.summary.messages)) +
            " 件</td><td><span class=\"day\">" + DayOf(log.summary.first) +
            "〜</span><span class=\"day\">" + DayOf(log.summary.last) + "</span></td></tr>\n";
  }
  page += "</tbody>\n</table>\n";
  AppendPageEnd(page);
  WriteWhole(folder, "index.html", page, stage);
}

}  // namespace pelavoro
