// Text as the html pages and the search data hold it: the log's bytes
// (code page 932) made UTF-8 and escaped, and the folded form searches
// compare.
#pragma once

#include <string>
#include <string_view>

namespace pelavoro {

// Appends UTF-8 `text` as html text, also fit for a quoted attribute: & < >
// " ' as references, control characters other than tab and LF as their
// visible symbols (U+2400...), so that no byte of a log becomes markup.
void AppendEscapedHtml(std::string& out, std::string_view text);

// The same for `cp932`, the log's own bytes.
void AppendCp932AsHtml(std::string& out, std::string_view cp932, std::string& scratch);

// Appends UTF-8 `text` as the inside of a JavaScript (and JSON) string in
// double quotes; "<" is escaped too, so that the string can stand in a
// <script> element.
void AppendJsString(std::string& out, std::string_view text);

// Appends UTF-8 `text` folded for search: full-width ASCII and the
// ideographic space as ASCII, ASCII letters in lower case, half-width
// katakana as full-width (a voiced or semi-voiced mark joined with the kana
// before it), each pair of characters that Shift_JIS tables map two ways
// (〜 and ～, − and －, ‖ and ∥, ￢ and ¬...) as one. search.js folds the words
// searched for the same way.
void AppendSearchFolded(std::string& out, std::string_view text);

// A file's or folder's name (bytes on Linux) as people read it: UTF-8 as it
// is, any other (Shift_JIS bytes from an old disk or zip) decoded as code
// page 932, so that a page holds only UTF-8.
std::string ReadableName(std::string_view name);

// The same, as the inside of a JavaScript string (see AppendJsString).
void AppendSearchFoldedJs(std::string& out, std::string_view text);

// For `cp932`, the log's own bytes, at once: AppendCp932AsHtml into `html`
// and AppendSearchFoldedJs of its UTF-8 form into `folded`.
void AppendCp932AsHtmlAndFolded(std::string& html, std::string& folded, std::string_view cp932);

// The full-width forms of U+FF61 to U+FF9F, in order (UTF-8); search.js is
// given the same table.
std::string_view HalfWidthKatakanaTable();

// The characters folded into one of a pair, as a JavaScript object from
// code point to code point; search.js is given it.
std::string PairedCharactersJs();

}  // namespace pelavoro
