// Text as the html pages hold it: the log's bytes (code page 932) made
// UTF-8 and escaped, so that no byte of a log becomes markup.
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

// A file's or folder's name (bytes on Linux) as people read it: UTF-8 as it
// is, any other (Shift_JIS bytes from an old disk or zip) decoded as code
// page 932, so that a page holds only UTF-8.
std::string ReadableName(std::string_view name);

// For `cp932`, the log's own bytes, at once: AppendCp932AsHtml into `html`
// and AppendSearchFoldedJs of its UTF-8 form into `folded`.
void AppendCp932AsHtmlAndFolded(std::string& html, std::string& folded, std::string_view cp932);
}  // namespace pelavoro
