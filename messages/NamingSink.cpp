#include "messages/NamingSink.h"

#include <cstring>
#include <utility>

namespace pelavoro {
namespace {

constexpr std::string_view kCrLf = "\r\n";
// A held message longer than this is passed on as a message of its own
// (never lost; at worst written again), so that memory stays flat.
constexpr std::size_t kHoldLimit = 4 * 1024 * 1024;

}  // namespace

void TextHash::Mix(std::uint64_t word) {
  hash_ = (hash_ ^ word) * 0x9E3779B97F4A7C15ULL;
  hash_ ^= hash_ >> 29;
}

void TextHash::Add(std::string_view bytes) {
  length_ += bytes.size();
  while (carried_ != 0 && !bytes.empty()) {
    carry_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes.front()))
              << (8 * carried_);
    bytes.remove_prefix(1);
    if (++carried_ == 8) {
      Mix(carry_);
      carry_ = 0;
      carried_ = 0;
    }
  }
  while (bytes.size() >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data(), 8);  // byte order does not matter: one machine
    Mix(word);
    bytes.remove_prefix(8);
  }
  for (const char byte : bytes) {
    carry_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(byte)) << (8 * carried_++);
  }
}

std::uint64_t TextHash::Value() const {
  TextHash last = *this;
  last.Mix(carry_);
  last.Mix(length_);  // tells "abc" from "abc" and a zero byte
  return last.hash_;
}

void NamingSink::Begin(MessageHead head) {
  EndMessage();
  naming_.Name(head.values);
  named_ = true;
  if (!hashesText_) {
    output_.Begin(std::move(head));
    return;
  }
  text_ = TextHash();
  holding_ = head.values.messageStem.empty();
  if (holding_) {
    head_ = std::move(head);
    heldPieces_.clear();
    held_.clear();
  } else {
    head_.values = head.values;  // told when its text ends
    output_.Begin(std::move(head));
  }
}

void NamingSink::Text(std::string_view lines, std::size_t longestLine) {
  if (hashesText_) text_.Add(lines);
  if (holding_) return Hold({Held::Kind::Lines, false, false, lines.size(), longestLine}, lines);
  output_.Text(lines, longestLine);
}

void NamingSink::TextLine(std::string_view line) {
  if (hashesText_) {
    text_.Add(line);
    text_.Add(kCrLf);
  }
  if (holding_) return Hold({Held::Kind::Line, false, false, line.size(), 0}, line);
  output_.TextLine(line);
}

void NamingSink::TextPiece(std::string_view piece, bool first, bool last) {
  if (hashesText_) {
    text_.Add(piece);
    if (last) text_.Add(kCrLf);
  }
  if (holding_) return Hold({Held::Kind::Piece, first, last, piece.size(), 0}, piece);
  output_.TextPiece(piece, first, last);
}

void NamingSink::Hold(Held piece, std::string_view bytes) {
  heldPieces_.push_back(piece);
  held_ += bytes;
  if (held_.size() > kHoldLimit) Release();
}

void NamingSink::Release() {
  // Named by the text so far: a text this long is taken for one of its
  // own; its whole text is told at its end, for later logs to compare with.
  naming_.TextEnded(head_.values, text_.Value() ^ 0x5555555555555555ULL);
  PassOn();
}

void NamingSink::PassOn() {
  holding_ = false;
  const std::vector<Held> pieces = std::move(heldPieces_);
  const std::string bytes = std::move(held_);
  heldPieces_.clear();
  held_.clear();
  output_.Begin(head_);
  std::string_view rest = bytes;
  for (const Held& piece : pieces) {
    const std::string_view part = rest.substr(0, piece.size);
    rest.remove_prefix(piece.size);
    // A message the output leaves out (one it has from an earlier log)
    // takes no text.
    if (!output_.InMessage()) break;
    switch (piece.kind) {
      case Held::Kind::Lines:
        output_.Text(part, piece.longestLine);
        break;
      case Held::Kind::Line:
        output_.TextLine(part);
        break;
      case Held::Kind::Piece:
        output_.TextPiece(part, piece.first, piece.last);
        break;
    }
  }
}

void NamingSink::EndMessage() {
  if (!named_) return;
  named_ = false;
  if (!hashesText_) return;
  naming_.TextEnded(head_.values, text_.Value());
  if (holding_) PassOn();
}

void NamingSink::Finish() {
  EndMessage();
  output_.Finish();
}

void NamingSink::Stop() {
  // A held message is not whole: it goes with the stop; the one the output
  // is in ended when the held one began.
  if (holding_) output_.EndWholeMessage();
  holding_ = false;
  named_ = false;
  output_.Stop();
}

}  // namespace pelavoro
