// Header blocks of the standard (UTF-8) form: ASCII only, RFC 2047
// encoded-words for Japanese text, lines folded to at most 78 characters.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "mail/ClassicHeader.h"

namespace pelavoro {

// Appends "=" and the two upper-case hex digits of `byte`: the escape of
// quoted-printable, Q encoding and our ids alike.
void AppendHexEscape(std::string& out, unsigned char byte);

// Bytes made fit for a message id or an address's local part: letters,
// digits, "-" and "_" stay, every other byte becomes "=" and two upper-case
// hex digits (reversible, and "=" is allowed in both). Empty gives "=".
std::string EscapedIdText(std::string_view bytes);

// Longest log id once escaped: it goes into every Maildir file name, whose
// other parts take up to 36 of the 255 bytes a name may have.
inline constexpr std::size_t kMaxLogIdLength = 200;

// The log id by default: the log's file name without its extension, escaped,
// and cut to kMaxLogIdLength (between whole escapes) when longer.
std::string DefaultLogId(const std::filesystem::path& logPath);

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
  const std::string idTail_;  // ".LOGID@domain>"
  const std::string_view lineEnd_;
  std::string text_;
  std::string word_;
};

// The member's address, ID@domain, with the ID escaped where needed.
std::string MemberAddress(std::string_view memberId);

}  // namespace pelavoro
