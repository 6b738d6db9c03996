#include "html/MessageText.h"

#include "html/HtmlText.h"
#include "html/SearchText.h"
#include "html/ThreadBytes.h"
#include "text/Cp932Decoder.h"
#include "text/ShiftJis.h"

namespace pelavoro {
namespace {

// The text of a message searched for is its start, the line that passes
// this size the last, so that a message of any length costs bounded memory.
constexpr std::size_t kSearchTextLimit = 1024 * 1024;

// Where a part of a line too long to be taken whole is cut: between two
// characters, before one that is no voiced mark, so that the mark stays
// with the kana it joins. The part begins with a character.
std::size_t CutOfALongLine(std::string_view text) {
  std::size_t cut = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const bool pair = IsLeadByte(byte);
    if (pair && at + 1 == text.size()) break;  // its second byte comes later
    const bool mark = byte == 0xDE || byte == 0xDF ||
                      (byte == 0x81 && (text[at + 1] == '\x4a' || text[at + 1] == '\x4b'));
    if (!mark) cut = at;
    at += pair ? 2 : 1;
  }
  return cut > 0 ? cut : WithoutCutCharacter(text).size();
}

}  // namespace

void MessageText::Begin(std::size_t folded) {
  carry_.clear();
  searched_ = folded;
  inBreaks_ = false;
}

void MessageText::Put(std::string_view bytes, bool last, SiteFile& page, SiteFile& search) {
  // Lines are made whole where they can be, so that each is folded at once
  // (a voiced mark joins the kana before it).
  std::string_view text = bytes;
  if (!carry_.empty()) {
    carry_ += bytes;
    text = carry_;
  }
  std::size_t whole = text.size();
  if (!last) {
    const std::size_t lineEnd = text.rfind('\n');
    if (lineEnd != std::string_view::npos) {
      whole = lineEnd + 1;
    } else if (text.size() < ThreadBytes::kTextPart) {
      whole = 0;  // the rest of the line comes with the next part
    } else {
      whole = CutOfALongLine(text);
    }
  }
  const std::string_view ready = text.substr(0, whole);
  html_.clear();
  folded_.clear();
  if (searched_ + 6 * ready.size() < kSearchTextLimit) {
    // Below the limit whatever it holds (no byte folds to more than six):
    // at once, a line break folded as the lines between.
    AppendCp932AsHtmlAndFolded(html_, folded_, ready);
    page.Write(html_);
    search.Write(folded_);
    searched_ += folded_.size();
    if (!ready.empty()) inBreaks_ = breaksSearched_ = ready.back() == '\n';
  } else {
    utf8_.clear();
    AppendCp932AsUtf8(utf8_, ready);
    AppendEscapedHtml(html_, utf8_);
    page.Write(html_);
    Fold(utf8_, search);
  }
  if (text.data() == carry_.data()) {
    carry_.erase(0, whole);
  } else {
    carry_.assign(text.substr(whole));
  }
}

void MessageText::Fold(std::string_view text, SiteFile& search) {
  // Each line of text is searched while the folded text is below the limit
  // where it starts; the empty lines before a line likewise.
  std::string& out = folded_;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\n') {
      std::size_t end = text.find_first_not_of('\n', at);
      if (end == std::string_view::npos) end = text.size();
      if (!inBreaks_) {
        inBreaks_ = true;
        breaksSearched_ = searched_ < kSearchTextLimit;
      }
      if (breaksSearched_) {
        for (std::size_t i = at; i < end; ++i) search.Write("\\n");
        searched_ += 2 * (end - at);
      }
      at = end;
      continue;
    }
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    inBreaks_ = false;
    if (searched_ < kSearchTextLimit) {
      out.clear();
      AppendSearchFoldedJs(out, text.substr(at, end - at));
      search.Write(out);
      searched_ += out.size();
    }
    at = end;
  }
}

}  // namespace pelavoro
