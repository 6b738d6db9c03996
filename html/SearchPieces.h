// The search data of a log: its messages' entries in pieces of about a
// megabyte ("search-0001.js"...), each a script the search page loads. An
// entry goes into the current piece as its message goes into its page; a
// piece filled waits until that page is in place, so that no entry links a
// page that is not there.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "html/PageFile.h"

namespace pelavoro {

class SearchPieces {
 public:
  explicit SearchPieces(SiteFolder& folder) : folder_(folder) {}

  // Begins an entry; the piece it goes into.
  SiteFile& StartEntry();
  // Ends the entry begun.
  void EndEntry();
  // Puts the pieces filled so far in place: the page their last entries
  // link is.
  void PutFull();
  // Ends and puts the piece being filled, if any.
  void Close();
  // The pieces ended so far.
  std::size_t Count() const { return count_; }

 private:
  SiteFolder& folder_;
  std::unique_ptr<SiteFile> piece_;
  std::vector<std::unique_ptr<SiteFile>> full_;
  std::size_t entries_ = 0;  // in piece_
  std::size_t count_ = 0;
};

}  // namespace pelavoro
