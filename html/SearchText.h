// The text of the search data and of the search script's tables: JavaScript
// strings, and the folded form that searches compare, as search.js folds
// the words searched for.
#pragma once

#include <string>
#include <string_view>

namespace pelavoro {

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

// The same, as the inside of a JavaScript string (see AppendJsString).
void AppendSearchFoldedJs(std::string& out, std::string_view text);

// The full-width forms of U+FF61 to U+FF9F, in order (UTF-8); search.js is
// given the same table.
std::string_view HalfWidthKatakanaTable();

// The characters folded into one of a pair, as a JavaScript object from
// code point to code point; search.js is given it.
std::string PairedCharactersJs();

}  // namespace pelavoro
