#include "html/SearchPieces.h"

#include <cstdint>
#include <utility>

#include "html/SiteNames.h"

namespace pelavoro {
namespace {

// A search piece is closed at the first message's end past this size: small
// enough that the first results come at once, large enough that a big log
// is not thousands of files.
constexpr std::uint64_t kSearchPieceSize = 1024 * 1024;

}  // namespace

SiteFile& SearchPieces::StartEntry() {
  if (!piece_) {
    piece_ = folder_.Create(SearchPieceName(count_ + 1));
    piece_->Write(kScriptMark);
    piece_->Write("pelavoroPiece([\n");
    entries_ = 0;
  }
  if (entries_++ > 0) piece_->Write(",\n");
  return *piece_;
}

void SearchPieces::EndEntry() {
  piece_->Write("\"]");
  if (piece_->Written() < kSearchPieceSize) return;
  // Full: it goes in place with the page its last entry is on.
  piece_->Write("\n]);\n");
  // A thread of many messages fills many pieces before its page is whole.
  piece_->Close();
  full_.push_back(std::move(piece_));
  ++count_;
}

void SearchPieces::PutFull() {
  for (const std::unique_ptr<SiteFile>& piece : full_) folder_.Put(*piece);
  full_.clear();
}

void SearchPieces::Close() {
  if (!piece_) return;
  piece_->Write("\n]);\n");
  folder_.Put(*piece_);
  piece_.reset();
  ++count_;
}

}  // namespace pelavoro
