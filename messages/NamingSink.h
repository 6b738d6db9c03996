// Names each message on its way from the splitter to the mail output. A
// message whose name depends on its text (an earlier log of its log id may
// have had it whole) is held until its text ends, then passed on named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "messages/LogSplitter.h"
#include "messages/MessageNames.h"

namespace pelavoro {

// A hash of a message's text, the same however the text is cut into pieces.
class TextHash {
 public:
  void Add(std::string_view bytes);
  std::uint64_t Value() const;

 private:
  void Mix(std::uint64_t word);

  std::uint64_t hash_ = 0x243F6A8885A308D3ULL;
  std::uint64_t carry_ = 0;  // bytes not yet a whole word
  std::size_t carried_ = 0;
  std::uint64_t length_ = 0;
};

class NamingSink : public MessageSink {
 public:
  NamingSink(MessageSink& output, MessageNaming& naming)
      : output_(output), naming_(naming), hashesText_(naming.WantsText()) {}

  void LogHeading(std::string_view line) override { output_.LogHeading(line); }
  void Begin(MessageHead head) override;
  bool InMessage() const override { return holding_ || output_.InMessage(); }
  void Text(std::string_view lines, std::size_t longestLine) override;
  void TextLine(std::string_view line) override;
  void TextPiece(std::string_view piece, bool first, bool last) override;
  void Finish() override;
  void Stop() override;

 private:
  // What a held message was given, in order; its bytes are in held_.
  struct Held {
    enum class Kind : std::uint8_t { Lines, Line, Piece } kind;
    bool first = false, last = false;
    std::size_t size = 0;
    std::size_t longestLine = 0;
  };

  void EndMessage();
  void Hold(Held piece, std::string_view bytes);
  // Names the held message before its end (it grew too long) and passes
  // it on.
  void Release();
  // Passes the held message on, named.
  void PassOn();

  MessageSink& output_;
  MessageNaming& naming_;
  const bool hashesText_;  // the naming is told each text's hash
  MessageHead head_;
  bool named_ = false;  // a message is under way (held or passed on)
  bool holding_ = false;
  TextHash text_;
  std::vector<Held> heldPieces_;
  std::string held_;
};

}  // namespace pelavoro
