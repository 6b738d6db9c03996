// The messages of the log's time: header block and text in the log's bytes
// (code page 932) as they are, with the store's line end, and quoted where
// an mbox reader would split.
#pragma once

#include <string>
#include <string_view>

#include "mail/BodyWriter.h"
#include "mail/FromQuoting.h"
#include "mail/MessageWriter.h"

namespace pelavoro {

class ClassicBody : public BodyWriter {
 public:
  // `prefix` is code page 932; `lineEnd` is the store's; `quoteFromLines`:
  // the store is read by a reader that splits at "From " lines.
  ClassicBody(MessageWriter& writer, std::string prefix, std::string_view lineEnd,
              bool quoteFromLines);

  void Begin(const MessageValues& values) override;
  void Text(std::string_view lines, std::size_t longestLine) override;
  void TextPiece(std::string_view piece, bool last) override;
  void End() override {}

 private:
  MessageWriter& writer_;
  const std::string prefix_;
  const std::string_view lineEnd_;
  const bool quoteFromLines_;
  // The log's CR LF written as they are: no line to rewrite.
  const bool bytesAsTheyAre_;
  std::string headBuffer_;
  std::string emitBuffer_;  // reused from line to line
  FromQuoter fromQuoter_;
};

}  // namespace pelavoro
