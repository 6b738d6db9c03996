#include "log/LogInput.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/CodePage.h"
#include "text/Cp932Decoder.h"
#include "text/ShiftJis.h"
#include "text/Utf8.h"

namespace pelavoro {
namespace {

constexpr std::size_t kSampleSize = 64 * 1024;
constexpr std::size_t kChunkSize = 256 * 1024;
constexpr char kEscape = 0x1B;

// Valid UTF-8 with at least one non-ASCII character; a character cut by
// the end of an incomplete sample counts as valid.
bool LooksLikeUtf8(std::string_view text, bool complete) {
  bool nonAscii = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(static_cast<unsigned char>(text[i]));
    if (length == 0) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= text.size()) return !complete && nonAscii;
      if (!IsUtf8Continuation(static_cast<unsigned char>(text[i + k]))) return false;
    }
    nonAscii |= length > 1;
    i += length;
  }
  return nonAscii;
}

bool IsEucByte(unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; }

// Bytes that are valid EUC-JP may still be a Shift_JIS log whose Japanese
// is all half-width katakana (0xA1-0xDF, one byte each) and kanji of leads
// 0xE0-0xEF. Real Japanese text in EUC-JP is full of kana and punctuation
// (rows 1, 4 and 5: leads 0xA1, 0xA4, 0xA5; and half-width katakana, lead
// 0x8E), while pairs made up of half-width katakana land there only now and
// then; so EUC-JP it is only when at least a quarter of its double-byte
// characters are such.
bool ReadsAsJapaneseEucJp(std::string_view text) {
  std::size_t pairs = 0;
  std::size_t kana = 0;
  for (std::size_t i = 0; i + 1 < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    if (byte == 0x8F) {
      i += 3;
      continue;
    }
    ++pairs;
    kana += byte == 0x8E || byte == 0xA1 || byte == 0xA4 || byte == 0xA5;
    i += 2;
  }
  return pairs > 0 && kana * 4 >= pairs;
}

// Every byte of 128 or more is half-width katakana or a lead byte with its
// second byte (0x40-0x7E, 0x80-0xFC); a character cut by the end of an
// incomplete sample counts as valid.
bool LooksLikeShiftJis(std::string_view text, bool complete) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) continue;
    if (!IsLeadByte(byte)) return false;
    if (++i == text.size()) return !complete;
    const auto second = static_cast<unsigned char>(text[i]);
    if (second < 0x40 || second == 0x7F || second > 0xFC) return false;
  }
  return true;
}

bool LooksLikeEucJp(std::string_view text, bool complete) {
  bool nonAscii = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (byte == 0x8E || IsEucByte(byte)) {
      length = 2;
    } else if (byte == 0x8F) {
      length = 3;
    } else if (byte >= 0x80) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= text.size()) return !complete && nonAscii;
      if (!IsEucByte(static_cast<unsigned char>(text[i + k]))) return false;
    }
    nonAscii |= length > 1;
    i += length;
  }
  return nonAscii;
}

// ISO-2022-JP is 7-bit: a byte of 128 or more rules it out, whatever
// escape sequences a Shift_JIS log may hold.
bool LooksLikeIso2022Jp(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  for (std::string_view escape : {"\x1b$B", "\x1b$@", "\x1b(I", "\x1b(J"}) {
    if (text.find(escape) != std::string_view::npos) return true;
  }
  return false;
}

bool IsEscapeIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsEscapeFinal(unsigned char byte) { return byte >= 0x30 && byte <= 0x7E; }

// The Shift_JIS form of the JIS X 0208 code j1 j2 (0x21-0x7E each).
std::pair<char, char> JisAsShiftJis(unsigned char j1, unsigned char j2) {
  const int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
  const int s2 = j2 + ((j1 & 1) != 0 ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
  return {static_cast<char>(s1), static_cast<char>(s2)};
}

}  // namespace

InputForm DetectInputForm(std::string_view start, bool complete) {
  InputForm form;
  if (start.starts_with("\xEF\xBB\xBF")) {
    form.encoding = InputEncoding::Utf8;
    form.byteOrderMark = true;
  } else if (LooksLikeIso2022Jp(start)) {
    form.encoding = InputEncoding::Iso2022Jp;
  } else if (LooksLikeUtf8(start, complete)) {
    form.encoding = InputEncoding::Utf8;
  } else if (LooksLikeEucJp(start, complete) &&
             (!LooksLikeShiftJis(start, complete) || ReadsAsJapaneseEucJp(start))) {
    form.encoding = InputEncoding::EucJp;
  }
  form.lineFeedEnds =
      start.find('\n') != std::string_view::npos && start.find('\r') == std::string_view::npos;
  return form;
}

TranscodingSource::TranscodingSource(ByteSource& inner, InputEncoding encoding)
    : inner_(inner), requested_(encoding), raw_(kChunkSize) {}

TranscodingSource::~TranscodingSource() = default;

bool TranscodingSource::FillRaw() {
  if (innerEnded_) return false;
  // What is left (a character cut by the last read) moves to the front.
  if (rawBegin_ > 0) {
    std::memmove(raw_.data(), raw_.data() + rawBegin_, rawEnd_ - rawBegin_);
    rawEnd_ -= rawBegin_;
    rawBegin_ = 0;
  }
  const std::size_t got = inner_.Read(raw_.data() + rawEnd_, raw_.size() - rawEnd_);
  rawEnd_ += got;
  innerEnded_ = got == 0;
  return got > 0;
}

const InputForm& TranscodingSource::Form() {
  if (started_) return form_;
  started_ = true;
  while (rawEnd_ < kSampleSize && FillRaw()) {
  }
  const std::string_view sample(raw_.data(), rawEnd_);
  const InputForm found = DetectInputForm(sample, innerEnded_);
  form_ = found;
  if (requested_ != InputEncoding::Auto) {
    form_.encoding = requested_;
    form_.byteOrderMark = requested_ == InputEncoding::Utf8 && found.byteOrderMark;
  }
  if (form_.byteOrderMark) rawBegin_ = 3;
  // Built on first use, and only a UTF-8 log needs it.
  if (form_.encoding == InputEncoding::Utf8) codes_ = Cp932CodeTable();
  passThrough_ = form_.encoding == InputEncoding::ShiftJis && !form_.lineFeedEnds;
  return form_;
}

std::size_t TranscodingSource::Read(char* buffer, std::size_t size) {
  Form();
  if (passThroughDirect_) return inner_.Read(buffer, size);
  if (size < kMinimumRead) {
    // Too small to convert into: through a buffer of our own.
    if (smallBegin_ == smallEnd_) {
      smallBegin_ = 0;
      smallEnd_ = Read(small_, sizeof small_);
    }
    const std::size_t count = std::min(size, smallEnd_ - smallBegin_);
    std::memcpy(buffer, small_ + smallBegin_, count);
    smallBegin_ += count;
    return count;
  }
  for (;;) {
    if (rawBegin_ == rawEnd_ && !FillRaw()) return 0;
    if (passThrough_) {
      // The common case: the log's bytes as they are, the start from our
      // buffer, then straight from the file.
      const std::size_t count = std::min(size, rawEnd_ - rawBegin_);
      std::memcpy(buffer, raw_.data() + rawBegin_, count);
      rawBegin_ += count;
      if (rawBegin_ == rawEnd_ && rawEnd_ > 0) {
        rawBegin_ = rawEnd_ = 0;
        passThroughDirect_ = true;
      }
      return count;
    }
    // No input byte becomes more than two bytes (LF becomes CR LF).
    const std::size_t available = std::min(rawEnd_ - rawBegin_, size / 2);
    // Only the very end of the log may end inside a character.
    const bool final = innerEnded_ && available == rawEnd_ - rawBegin_;
    char* next = buffer;
    const std::size_t used = Convert({raw_.data() + rawBegin_, available}, final, next);
    rawBegin_ += used;
    if (next > buffer) return static_cast<std::size_t>(next - buffer);
    // A character cut by the end of what was read: read on, or at the end
    // of the log let it become "?".
    if (!FillRaw()) {
      next = buffer;
      rawBegin_ += Convert({raw_.data() + rawBegin_, rawEnd_ - rawBegin_}, true, next);
      return static_cast<std::size_t>(next - buffer);
    }
  }
}

std::size_t TranscodingSource::Convert(std::string_view input, bool final, char*& out) {
  const auto put = [this, &out](char byte) {
    if (byte == '\n' && form_.lineFeedEnds && previous_ != '\r') *out++ = '\r';
    *out++ = byte;
    previous_ = byte;
  };
  const auto putTwo = [this, &out](char first, char second) {
    *out++ = first;
    *out++ = second;
    previous_ = second;
  };
  std::size_t i = 0;
  while (i < input.size()) {
    // Runs of bytes that stay as they are (ASCII, or all of a Shift_JIS
    // log) are copied in one piece; only an LF may need a CR in front.
    std::size_t run = i;
    if (form_.encoding == InputEncoding::ShiftJis || form_.encoding == InputEncoding::Auto) {
      const void* lineFeed = std::memchr(input.data() + i, '\n', input.size() - i);
      run = lineFeed != nullptr
                ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - input.data())
                : input.size();
    } else if (shift_ == Shift::Ascii) {
      while (run < input.size() && static_cast<unsigned char>(input[run]) < 0x80 &&
             input[run] != '\n' && input[run] != kEscape) {
        ++run;
      }
    }
    if (run > i) {
      std::memcpy(out, input.data() + i, run - i);
      out += run - i;
      previous_ = input[run - 1];
      i = run;
      continue;
    }
    const auto byte = static_cast<unsigned char>(input[i]);
    const std::size_t left = input.size() - i;
    switch (form_.encoding) {
      case InputEncoding::Auto:
      case InputEncoding::ShiftJis:
        put(static_cast<char>(byte));
        ++i;
        continue;
      case InputEncoding::Utf8: {
        if (byte < 0x80) {
          put(static_cast<char>(byte));
          ++i;
          continue;
        }
        // Most characters of a Japanese log: three bytes, two in code page
        // 932, one after another; taken in a loop of their own.
        // Local copies: the compiler must otherwise assume that each byte
        // written may change them.
        const auto* next = reinterpret_cast<const unsigned char*>(input.data()) + i;
        const auto* const end = reinterpret_cast<const unsigned char*>(input.data()) + input.size();
        const std::uint16_t* const codes = codes_;
        char* put3 = out;
        while (end - next >= 3 && (next[0] & 0xF0) == 0xE0 && IsUtf8Continuation(next[1]) &&
               IsUtf8Continuation(next[2])) {
          const std::uint16_t code =
              codes[(next[0] & 0x0F) << 12 | (next[1] & 0x3F) << 6 | (next[2] & 0x3F)];
          if (code < 0x100) break;
          put3[0] = static_cast<char>(code >> 8);
          put3[1] = static_cast<char>(code & 0xFF);
          put3 += 2;
          next += 3;
        }
        if (put3 > out) {
          out = put3;
          previous_ = out[-1];
          i = static_cast<std::size_t>(next - reinterpret_cast<const unsigned char*>(input.data()));
          continue;
        }
        const std::size_t length = Utf8Length(byte);
        if (length == 0) {
          put('?');
          ++i;
          continue;
        }
        if (left < length && !final) return i;
        char32_t codePoint = byte & (0xFF >> (length + 1));
        std::size_t k = 1;
        for (;
             k < length && k < left && IsUtf8Continuation(static_cast<unsigned char>(input[i + k]));
             ++k) {
          codePoint = codePoint << 6 | (static_cast<unsigned char>(input[i + k]) & 0x3F);
        }
        i += k;
        if (k < length) {
          put('?');
          continue;
        }
        const std::size_t written = CodePointAsCp932(codePoint, out);
        out += written;
        previous_ = out[-1];
        continue;
      }
      case InputEncoding::EucJp: {
        if (byte < 0x80) {
          put(static_cast<char>(byte));
          ++i;
          continue;
        }
        const std::size_t length = byte == 0x8F ? 3 : 2;
        if (left < length && !final) return i;
        // A character cut by a line end (or by any byte that cannot go on
        // with it, or by the end of the log) ends there: the bytes that
        // could follow its lead are dropped, the rest is read anew, so a CR
        // or LF is never swallowed.
        const auto at = [&](std::size_t k) {
          return k < left ? static_cast<unsigned char>(input[i + k]) : 0;
        };
        const auto second = at(1);
        if (byte == 0x8F ? !IsEucByte(second) || !IsEucByte(at(2))
                         : left < 2 || (byte != 0x8E && !IsEucByte(second))) {
          put('?');
          i += 1 + ((byte == 0x8F && IsEucByte(second)) ? 1 : 0);
          continue;
        }
        if (byte == 0x8E && second >= 0xA1 && second <= 0xDF) {
          put(static_cast<char>(second));  // half-width kana: one byte
        } else if (IsEucByte(byte) && IsEucByte(second)) {
          const auto [first, last] = JisAsShiftJis(byte & 0x7F, second & 0x7F);
          putTwo(first, last);
        } else if (byte == 0x8F) {
          // JIS X 0212 (the IBM extensions of eucJP-ms): through Unicode.
          const std::uint16_t converted =
              Jis0212AsCp932(second, static_cast<unsigned char>(input[i + 2]));
          if (converted != 0) {
            putTwo(static_cast<char>(converted >> 8), static_cast<char>(converted & 0xFF));
          } else {
            put('?');
          }
        } else {
          put('?');
          i += 1;
          continue;
        }
        i += length;
        continue;
      }
      case InputEncoding::Iso2022Jp: {
        if (byte == kEscape) {
          if (left < 4 && !final) return i;
          // An escape sequence is ESC, intermediate bytes (0x20-0x2F) and a
          // final byte (0x30-0x7E); one cut short, by a line end above all,
          // stands for nothing and leaves the byte that cut it to be read.
          std::size_t escapeLength = 1;
          while (escapeLength < left && escapeLength < 3 &&
                 IsEscapeIntermediate(static_cast<unsigned char>(input[i + escapeLength]))) {
            ++escapeLength;
          }
          if (escapeLength == 1) {
            put(static_cast<char>(byte));  // no escape sequence: an ordinary byte
            ++i;
            continue;
          }
          if (escapeLength >= left ||
              !IsEscapeFinal(static_cast<unsigned char>(input[i + escapeLength]))) {
            put('?');
            i += escapeLength;
            continue;
          }
          ++escapeLength;
          const std::string_view escape = input.substr(i, escapeLength);
          if (escape == "\x1b$B" || escape == "\x1b$@") {
            shift_ = Shift::Jis0208;
          } else if (escape == "\x1b(B" || escape == "\x1b(J") {
            shift_ = Shift::Ascii;
          } else if (escape == "\x1b(I") {
            shift_ = Shift::Kana;
          } else if (escape.starts_with("\x1b$") || escape.starts_with("\x1b(")) {
            shift_ = Shift::Other;  // JIS X 0212 and later sets: no code page 932 form
          }
          i += escapeLength;
          continue;
        }
        if (byte == '\r' || byte == '\n') {
          shift_ = Shift::Ascii;  // a line end ends every shift
          put(static_cast<char>(byte));
          ++i;
          continue;
        }
        if (shift_ == Shift::Ascii || byte < 0x21 || byte > 0x7E) {
          put(static_cast<char>(byte));
          ++i;
        } else if (shift_ == Shift::Kana) {
          put(static_cast<char>(byte + 0x80));
          ++i;
        } else {
          if (left < 2 && !final) return i;
          // A pair cut by a line end or a control byte: its first half is lost.
          const bool pair = left >= 2 && static_cast<unsigned char>(input[i + 1]) >= 0x21 &&
                            static_cast<unsigned char>(input[i + 1]) <= 0x7E;
          if (pair && shift_ == Shift::Jis0208) {
            const auto [first, last] =
                JisAsShiftJis(byte, static_cast<unsigned char>(input[i + 1]));
            putTwo(first, last);
          } else {
            put('?');
          }
          i += pair ? 2 : 1;
        }
        continue;
      }
    }
  }
  return i;
}

}  // namespace pelavoro
