#include "html/MessageText.h"

#include <algorithm>

#include "html/HtmlText.h"
#include "html/SearchText.h"
#include "html/ThreadBytes.h"
#include "text/Cp932Decoder.h"
#include "text/ShiftJis.h"

namespace pelavoro {
namespace {

// The text of a message searched for is its start up to this size (UTF-8),
// so that a message of any length costs bounded memory.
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

void MessageText::Begin() {
  carry_.clear();
  searched_.clear();
  full_ = false;
}

void MessageText::Put(std::string_view bytes, bool last, SiteFile& page) {
  // Lines are made whole where they can be, so that a voiced mark is never
  // cut from the kana it joins.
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
  utf8_.clear();
  AppendCp932AsUtf8(utf8_, ready);
  html_.clear();
  AppendEscapedHtml(html_, utf8_);
  page.Write(html_);
  // The search takes the text's first kSearchTextLimit bytes, ending
  // between two characters.
  std::string_view taken = full_ ? std::string_view() : std::string_view(utf8_);
  if (searched_.size() + taken.size() > kSearchTextLimit) {
    std::size_t room = kSearchTextLimit - searched_.size();
    while (room > 0 && (static_cast<unsigned char>(taken[room]) & 0xC0) == 0x80) --room;
    taken = taken.substr(0, room);
    full_ = true;
  }
  searched_ += taken;
  if (text.data() == carry_.data()) {
    carry_.erase(0, whole);
  } else {
    carry_.assign(text.substr(whole));
  }
}

}  // namespace pelavoro
