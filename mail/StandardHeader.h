// Header blocks of the standard (UTF-8) form: ASCII only, RFC 2047
// encoded-words for Japanese text, lines folded to at most 78 characters.
#pragma once

#include <string>
#include <string_view>

#include "messages/Message.h"

namespace pelavoro {

// Appends a header value taken from the log (code page 932) as UTF-8:
// control bytes become spaces, half a character cut off by the field's end
// is dropped.
void AppendHeaderTextFromLog(std::string& out, std::string_view cp932);

// Writes the header blocks of one run: what every message shares is put
// together once, and the buffers are reused from message to message.
class StandardHeaderWriter {
 public:
  // `prefix` is UTF-8, made fit by PrefixText; `logId` is escaped.
  StandardHeaderWriter(std::string_view prefix, std::string_view logId, std::string_view lineEnd);
  // Appends the header block of `values` to `out`: ASCII only, encoded-words
  // of at most 68 characters holding whole characters (a B word that is not
  // the last holds a multiple of 3 bytes, else the word is Q-encoded), lines
  // folded before 78 characters. `quotedPrintable` picks the body's
  // transfer encoding.
  void Append(std::string& out, const MessageValues& values, bool quotedPrintable);

 private:
  void MessageIdField(std::string& out, std::string_view name, std::string_view stem);

  const std::string prefix_;
  // What every message shares, put together once.
  const std::string idTail_;    // ".LOGID@domain>" and the line end
  const std::string dateTail_;  // " +0900" and the line end
  const std::string eightBitTail_;
  const std::string quotedPrintableTail_;
  const std::string_view lineEnd_;
  std::string text_;
  std::string word_;
};

}  // namespace pelavoro
