// Header blocks of the standard (UTF-8) form: ASCII only, RFC 2047
// encoded-words for Japanese text, lines folded to at most 78 characters.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// A header value taken from the log (code page 932) as UTF-8: control bytes
// become spaces, half a character cut off by the field's end is dropped.
std::string HeaderTextFromLog(std::string_view cp932);

// `utf8` as RFC 2047 encoded-words in UTF-8, each at most 68 characters and
// holding whole characters. A B word that is not the last holds a multiple
// of 3 bytes (so no "=" padding ends it); where whole characters do not
// allow that, the word is Q-encoded.
std::vector<std::string> EncodedWords(std::string_view utf8);

// "Name: token token ..." with a line break and a space before every token
// that would take the line past 78 characters; ended by `lineEnd`.
std::string FoldedField(std::string_view name, const std::vector<std::string>& tokens,
                        std::string_view lineEnd);

// The header block of the standard form. `prefix` is UTF-8, made fit by
// PrefixText; `quotedPrintable` picks the body's transfer encoding.
std::string Utf8HeaderBlock(const MessageValues& values, std::string_view prefix,
                            std::string_view logId, bool quotedPrintable, std::string_view lineEnd);

// The member's address, ID@domain, with the ID escaped where needed.
std::string MemberAddress(std::string_view memberId);

}  // namespace pelavoro
