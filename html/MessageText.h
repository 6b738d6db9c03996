// A message's text on its way from the spill (the log's bytes, lines apart
// by LF) into its page as html, a part at a time, so that a text of any
// length costs bounded memory, and into what the search takes of it: its
// start up to about a megabyte, as UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "html/PageFile.h"

namespace pelavoro {

class MessageText {
 public:
  // Begins the text of a message.
  void Begin();
  // A part of the text (at most ThreadBytes::kTextPart bytes); `last` with
  // its last part.
  void Put(std::string_view bytes, bool last, SiteFile& page);
  // What the search takes of the text put so far.
  const std::string& Searched() const { return searched_; }

 private:
  // What waits for the rest of its line.
  std::string carry_;
  std::string utf8_, html_, searched_;
  bool full_ = false;  // the search has taken all it takes
};

}  // namespace pelavoro
