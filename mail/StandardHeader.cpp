#include "mail/StandardHeader.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "file/PathText.h"
#include "mail/SubjectPrefix.h"
#include "text/Cp932Decoder.h"
#include "text/Utf8.h"

namespace pelavoro {
namespace {

constexpr std::size_t kMaxLineLength = 78;
constexpr std::size_t kMaxWordLength = 68;  // fits "Subject: " + word in one line
constexpr std::size_t kWordFrame = 12;      // "=?UTF-8?B?" + "?="

bool IsIdByte(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '_';
}

// RFC 5322 atext: what an atom of a name may hold without quotes.
bool IsAtomByte(unsigned char byte) {
  constexpr std::string_view kAtomSpecials = "!#$%&'*+-/=?^_`{|}~";
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') ||
         kAtomSpecials.find(static_cast<char>(byte)) != std::string_view::npos;
}

bool IsPrintableAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  }
  return true;
}

// Words separated by single spaces, none at either end: such text survives
// unfolding exactly.
bool HasSimpleSpacing(std::string_view text) {
  return !text.empty() && text.front() != ' ' && text.back() != ' ' &&
         text.find("  ") == std::string_view::npos;
}

// Bytes of the character at the start of `utf8` (valid UTF-8, as the
// decoders make it; a stray byte counts as one).
std::size_t CharacterLength(std::string_view utf8) {
  return std::max<std::size_t>(1, Utf8Length(static_cast<unsigned char>(utf8[0])));
}

std::string Base64(std::string_view bytes) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[group >> 18 & 63];
    out += kAlphabet[group >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[group >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
  }
  return out;
}

// A Q-encoded byte: letters and digits stand for themselves, a space is "_".
void AppendQByte(std::string& out, unsigned char byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
      (byte >= '0' && byte <= '9')) {
    out += static_cast<char>(byte);
  } else if (byte == ' ') {
    out += '_';
  } else {
    AppendHexEscape(out, byte);
  }
}

}  // namespace

void AppendHexEscape(std::string& out, unsigned char byte) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  out += '=';
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

std::string EscapedIdText(std::string_view bytes) {
  if (bytes.empty()) return "=";
  std::string escaped;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsIdByte(byte)) {
      escaped += c;
    } else {
      AppendHexEscape(escaped, byte);
    }
  }
  return escaped;
}

std::string DefaultLogId(const std::filesystem::path& logPath) {
  std::string id = EscapedIdText(PathText(logPath.stem()));
  if (id.size() > kMaxLogIdLength) {
    std::size_t length = kMaxLogIdLength;
    // An escape is "=" and two digits: never cut one.
    if (id[length - 1] == '=') {
      length -= 1;
    } else if (id[length - 2] == '=') {
      length -= 2;
    }
    id.resize(length);
  }
  return id;
}

std::string HeaderTextFromLog(std::string_view cp932) {
  std::string cleaned(WithoutCutCharacter(cp932));
  for (char& c : cleaned) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  std::string utf8;
  AppendCp932AsUtf8(utf8, cleaned);
  return utf8;
}

std::vector<std::string> EncodedWords(std::string_view utf8) {
  constexpr std::size_t kMaxBBytes = (kMaxWordLength - kWordFrame) / 4 * 3;  // 42
  std::vector<std::string> words;
  std::size_t position = 0;
  while (position < utf8.size()) {
    // Character boundaries ahead, as far as one B word can reach.
    std::size_t end = position, lastMultipleOf3 = position;
    while (end < utf8.size()) {
      const std::size_t next = end + CharacterLength(utf8.substr(end));
      if (next - position > kMaxBBytes) break;
      end = std::min(next, utf8.size());
      if ((end - position) % 3 == 0) lastMultipleOf3 = end;
    }
    if (end == utf8.size()) {
      words.push_back("=?UTF-8?B?" + Base64(utf8.substr(position)) + "?=");
      break;
    }
    if (lastMultipleOf3 > position) {
      words.push_back("=?UTF-8?B?" + Base64(utf8.substr(position, lastMultipleOf3 - position)) +
                      "?=");
      position = lastMultipleOf3;
      continue;
    }
    // No boundary at a multiple of 3 bytes: a Q word of whole characters.
    std::string word = "=?UTF-8?Q?";
    while (position < utf8.size()) {
      const std::size_t length = CharacterLength(utf8.substr(position));
      std::string encoded;
      for (std::size_t i = position; i < position + length && i < utf8.size(); ++i) {
        AppendQByte(encoded, static_cast<unsigned char>(utf8[i]));
      }
      if (word.size() + encoded.size() + 2 > kMaxWordLength) break;
      word += encoded;
      position += length;
    }
    words.push_back(word + "?=");
  }
  return words;
}

std::string FoldedField(std::string_view name, const std::vector<std::string>& tokens,
                        std::string_view lineEnd) {
  std::string field(name);
  field += ':';
  std::size_t lineStart = 0;
  bool tokenOnLine = false;
  for (const std::string& token : tokens) {
    if (tokenOnLine && field.size() - lineStart + 1 + token.size() > kMaxLineLength) {
      field += lineEnd;
      lineStart = field.size();
    }
    field += ' ';
    field += token;
    tokenOnLine = true;
  }
  field += lineEnd;
  return field;
}

std::string MemberAddress(std::string_view memberId) {
  return EscapedIdText(memberId) + "@" + std::string(kMemberMailDomain);
}

namespace {

// The display name: atoms as they are, other ASCII as a quoted-string,
// anything else as encoded-words.
std::vector<std::string> NameTokens(const std::string& name) {
  if (name.empty()) return {};
  if (IsPrintableAscii(name) && name.find("=?") == std::string::npos) {
    bool atoms = HasSimpleSpacing(name);
    for (char c : name) atoms = atoms && (c == ' ' || IsAtomByte(static_cast<unsigned char>(c)));
    if (atoms) {
      std::vector<std::string> tokens;
      std::size_t start = 0;
      for (std::size_t space; (space = name.find(' ', start)) != std::string::npos;
           start = space + 1) {
        tokens.push_back(name.substr(start, space - start));
      }
      tokens.push_back(name.substr(start));
      return tokens;
    }
    std::string quoted = "\"";
    for (char c : name) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    return {quoted + "\""};
  }
  return EncodedWords(name);
}

std::vector<std::string> SubjectTokens(const std::string& subject) {
  if (subject.empty()) return {};
  if (IsPrintableAscii(subject) && HasSimpleSpacing(subject) &&
      subject.find("=?") == std::string::npos &&
      std::string_view("Subject: ").size() + subject.size() <= kMaxLineLength) {
    return {subject};
  }
  return EncodedWords(subject);
}

std::string MessageId(std::string_view stem, std::string_view logId) {
  return "<" + std::string(stem) + "." + std::string(logId) + "@" + std::string(kMemberMailDomain) +
         ">";
}

}  // namespace

std::string Utf8HeaderBlock(const MessageValues& values, std::string_view prefix,
                            std::string_view logId, bool quotedPrintable,
                            std::string_view lineEnd) {
  const HeaderValues& header = values.header;
  std::vector<std::string> from = NameTokens(HeaderTextFromLog(header.name));
  from.push_back("<" + MemberAddress(header.memberId) + ">");

  std::string subject;
  if (!prefix.empty()) subject = ExpandUnicodePrefix(prefix, header.number) + " ";
  subject += HeaderTextFromLog(header.subject);

  const std::string stem = values.messageStem.empty() ? header.number : values.messageStem;
  std::string block = FoldedField("From", from, lineEnd);
  block += FoldedField("Subject", SubjectTokens(subject), lineEnd);
  block += "Date: " + values.formattedDate + " +0900" + std::string(lineEnd);
  block += FoldedField("Message-Id", {MessageId(stem, logId)}, lineEnd);
  if (!values.replyNumber.empty()) {
    const std::string parent = MessageId(values.replyNumber, logId);
    block += FoldedField("In-Reply-To", {parent}, lineEnd);
    block += FoldedField("References", {parent}, lineEnd);
  }
  block += "MIME-Version: 1.0" + std::string(lineEnd);
  block += "Content-Type: text/plain; charset=UTF-8" + std::string(lineEnd);
  block +=
      "Content-Transfer-Encoding: " + std::string(quotedPrintable ? "quoted-printable" : "8bit") +
      std::string(lineEnd);
  return block;
}

}  // namespace pelavoro
