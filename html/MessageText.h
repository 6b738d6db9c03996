// A message's text on its way from the spill (the log's bytes, lines apart
// by LF) into its page as html and into its search entry folded, a part at
// a time, so that a text of any length costs bounded memory; the search
// takes its start up to about a megabyte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "html/PageFile.h"

namespace pelavoro {

class MessageText {
 public:
  // Begins the text of a message whose search entry holds `folded` bytes
  // of folded fields already.
  void Begin(std::size_t folded);
  // A part of the text (at most ThreadBytes::kTextPart bytes); `last` with
  // its last part.
  void Put(std::string_view bytes, bool last, SiteFile& page, SiteFile& search);

 private:
  void Fold(std::string_view text, SiteFile& search);

  // What waits for the rest of its line, the search text so far, and
  // whether the search takes the line breaks being put.
  std::string carry_;
  std::string utf8_, html_, folded_;
  std::size_t searched_ = 0;
  bool inBreaks_ = false;
  bool breaksSearched_ = false;
};

}  // namespace pelavoro
