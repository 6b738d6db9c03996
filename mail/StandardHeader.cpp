#include "mail/StandardHeader.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "mail/SubjectPrefix.h"
#include "messages/MessageIds.h"
#include "text/ByteString.h"
#include "text/Cp932Decoder.h"
#include "text/Utf8.h"

namespace pelavoro {
namespace {

constexpr std::size_t kMaxLineLength = 78;
constexpr std::size_t kMaxWordLength = 68;  // fits "Subject: " + word in one line
constexpr std::size_t kWordFrame = 12;      // "=?UTF-8?B?" + "?="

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

// Bytes of the character that starts with `lead` (valid UTF-8, as the
// decoders make it; a stray byte counts as one).
std::size_t CharacterLength(char lead) {
  return std::max<std::size_t>(1, Utf8Length(static_cast<unsigned char>(lead)));
}

void AppendBase64(std::string& out, std::string_view bytes) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Put together on the stack and appended at once: a word is short, and
  // longer bytes go in pieces of whole groups.
  constexpr std::size_t kPiece = 48;
  while (bytes.size() > kPiece) {
    AppendBase64(out, bytes.substr(0, kPiece));
    bytes.remove_prefix(kPiece);
  }
  char encoded[kPiece / 3 * 4];
  char* put = encoded;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = in + bytes.size();
  for (; end - in >= 3; in += 3) {
    const std::uint32_t group = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
    put[0] = kAlphabet[group >> 18];
    put[1] = kAlphabet[group >> 12 & 63];
    put[2] = kAlphabet[group >> 6 & 63];
    put[3] = kAlphabet[group & 63];
    put += 4;
  }
  if (end - in > 0) {
    const std::uint32_t group =
        std::uint32_t{in[0]} << 16 | (end - in > 1 ? std::uint32_t{in[1]} << 8 : 0);
    put[0] = kAlphabet[group >> 18];
    put[1] = kAlphabet[group >> 12 & 63];
    put[2] = end - in > 1 ? kAlphabet[group >> 6 & 63] : '=';
    put[3] = '=';
    put += 4;
  }
  out.append(encoded, static_cast<std::size_t>(put - encoded));
}

// A Q-encoded byte: letters and digits stand for themselves, a space is "_".
void AppendQByte(std::string& out, unsigned char byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
      (byte >= '0' && byte <= '9')) {
    out += static_cast<char>(byte);
  } else if (byte == ' ') {
    out += '_';
  } else {
    // This also catches "=", "?" and "_" themselves, which would otherwise be read as an escape, a
    // delimiter of the word or a space.
    AppendHexEscape(out, byte);
  }
}

}  // namespace

void AppendHeaderTextFromLog(std::string& out, std::string_view cp932) {
  const std::size_t start = out.size();
  AppendCp932AsUtf8(out, WithoutCutCharacter(cp932));
  // Control bytes are ASCII, the same in both: spaces now.
  for (std::size_t i = start; i < out.size(); ++i) {
    if (static_cast<unsigned char>(out[i]) < 0x20 || out[i] == 0x7F) out[i] = ' ';
  }
}

namespace {

// Calls `put` with each RFC 2047 encoded-word of `utf8`, built in `word`.
template <typename Put>
void ForEachEncodedWord(std::string_view utf8, std::string& word, Put&& put) {
  constexpr std::size_t kMaxBBytes = (kMaxWordLength - kWordFrame) / 4 * 3;  // 42
  std::size_t position = 0;
  while (position < utf8.size()) {
    // Character boundaries ahead, as far as one B word can reach.
    std::size_t end = position, lastMultipleOf3 = position;
    while (end < utf8.size()) {
      const std::size_t next = end + CharacterLength(utf8[end]);
      if (next - position > kMaxBBytes) break;
      end = std::min(next, utf8.size());
      if ((end - position) % 3 == 0) lastMultipleOf3 = end;
    }
    const std::size_t bEnd = end == utf8.size() ? end : lastMultipleOf3;
    word.assign("=?UTF-8?B?");
    if (bEnd > position) {
      AppendBase64(word, utf8.substr(position, bEnd - position));
      word += "?=";
      put(std::string_view(word));
      position = bEnd;
      continue;
    }
    // No boundary at a multiple of 3 bytes: a Q word of whole characters.
    word[8] = 'Q';
    while (position < utf8.size()) {
      const std::size_t length = CharacterLength(utf8[position]);
      const std::size_t before = word.size();
      for (std::size_t i = position; i < position + length && i < utf8.size(); ++i) {
        AppendQByte(word, static_cast<unsigned char>(utf8[i]));
      }
      if (word.size() + 2 > kMaxWordLength) {
        word.resize(before);
        break;
      }
      position += length;
    }
    word += "?=";
    put(std::string_view(word));
  }
}

}  // namespace

namespace {

// A header field put together token by token: a token that would take the
// line past 78 characters goes on a line of its own, after a space.
class FoldedField {
 public:
  FoldedField(std::string& out, std::string_view name, std::string_view lineEnd)
      : out_(out), lineEnd_(lineEnd), lineStart_(out.size()) {
    out_ += name;
    out_ += ':';
  }
  void Token(std::string_view token) {
    // The first token stays beside the field name even when it is too long, so no line holds the
    // bare name. The 1 is the space: a line of 70 still takes a token of 7, while one of 8 folds.
    if (tokenOnLine_ && out_.size() - lineStart_ + 1 + token.size() > kMaxLineLength) {
      out_ += lineEnd_;
      lineStart_ = out_.size();
    }
    out_ += ' ';
    out_ += token;
    tokenOnLine_ = true;
  }
  void End() { out_ += lineEnd_; }

 private:
  std::string& out_;
  std::string_view lineEnd_;
  std::size_t lineStart_;
  bool tokenOnLine_ = false;
};

// The fields after the header values, the same in every message but for
// the transfer encoding.
std::string BodyFields(std::string_view transferEncoding, std::string_view lineEnd) {
  std::string fields = "MIME-Version: 1.0";
  fields += lineEnd;
  fields += "Content-Type: text/plain; charset=UTF-8";
  fields += lineEnd;
  fields += "Content-Transfer-Encoding: ";
  fields += transferEncoding;
  fields += lineEnd;
  return fields;
}

bool IsAtomText(std::string_view name) {
  if (!HasSimpleSpacing(name)) return false;
  for (char c : name) {
    if (c != ' ' && !IsAtomByte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

StandardHeaderWriter::StandardHeaderWriter(std::string_view prefix, std::string_view logId,
                                           std::string_view lineEnd)
    : prefix_(prefix),
      idTail_("." + std::string(logId) + "@" + std::string(kMemberMailDomain) + ">" +
              std::string(lineEnd)),
      dateTail_(" +0900" + std::string(lineEnd)),
      eightBitTail_(BodyFields("8bit", lineEnd)),
      quotedPrintableTail_(BodyFields("quoted-printable", lineEnd)),
      lineEnd_(lineEnd) {}

void StandardHeaderWriter::Append(std::string& out, const MessageValues& values,
                                  bool quotedPrintable) {
  const HeaderValues& header = values.header;

  // The display name: atoms as they are, other ASCII as a quoted-string,
  // anything else as encoded-words.
  FoldedField from(out, "From", lineEnd_);
  text_.clear();
  AppendHeaderTextFromLog(text_, header.name);
  if (!text_.empty() && IsPrintableAscii(text_) && text_.find("=?") == std::string::npos) {
    if (IsAtomText(text_)) {
      std::size_t start = 0;
      for (std::size_t space; (space = text_.find(' ', start)) != std::string::npos;
           start = space + 1) {
        from.Token(std::string_view(text_).substr(start, space - start));
      }
      from.Token(std::string_view(text_).substr(start));
    } else {
      word_.assign(1, '"');
      for (char c : text_) {
        if (c == '"' || c == '\\') word_ += '\\';
        word_ += c;
      }
      word_ += '"';
      from.Token(word_);
    }
  } else if (!text_.empty()) {
    ForEachEncodedWord(text_, word_, [&from](std::string_view word) { from.Token(word); });
  }
  word_.assign(1, '<');
  AppendMemberAddress(word_, header.memberId);
  word_ += '>';
  from.Token(word_);
  from.End();

  text_.clear();
  if (!prefix_.empty()) {
    text_ = ExpandUnicodePrefix(prefix_, header.number);
    text_ += ' ';
  }
  AppendHeaderTextFromLog(text_, header.subject);
  FoldedField subject(out, "Subject", lineEnd_);
  if (!text_.empty()) {
    if (IsPrintableAscii(text_) && HasSimpleSpacing(text_) &&
        text_.find("=?") == std::string::npos &&
        std::string_view("Subject: ").size() + text_.size() <= kMaxLineLength) {
      subject.Token(text_);
    } else {
      ForEachEncodedWord(text_, word_, [&subject](std::string_view word) { subject.Token(word); });
    }
  }
  subject.End();

  out += "Date: ";
  out += values.formattedDate;
  out += dateTail_;
  MessageIdField(out, "Message-Id",
                 values.messageStem.empty() ? header.number : values.messageStem);
  if (!values.replyNumber.empty()) {
    MessageIdField(out, "In-Reply-To", values.replyNumber);
    MessageIdField(out, "References", values.replyNumber);
  }
  out += quotedPrintable ? quotedPrintableTail_ : eightBitTail_;
}

void StandardHeaderWriter::MessageIdField(std::string& out, std::string_view name,
                                          std::string_view stem) {
  // One token, which never folds.
  out += name;
  out += ": <";
  out += stem;
  out += idTail_;
}

}  // namespace pelavoro
