#include "log/LogInput.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "log/InputDecoder.h"
#include "log/JisCodes.h"
#include "text/ShiftJis.h"
#include "text/Utf8.h"

namespace pelavoro {
namespace {

constexpr std::size_t kSampleSize = 64 * 1024;
constexpr std::size_t kChunkSize = 256 * 1024;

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

// Tells, as a log's start comes in, when no byte still to come can change
// what DetectInputForm finds, so that a log from a pipe is converted as it
// comes rather than after its first 64 KB: once a CR is seen its lines end
// in CR, and once the start holds bytes that are neither UTF-8 nor EUC-JP
// (a Shift_JIS log's first hiragana) only Shift_JIS is left. Each byte is
// looked at once, however the start comes in.
class SettledForm {
 public:
  explicit SettledForm(InputEncoding requested) : requested_(requested) {}

  // Whether the form is settled by `start`, which holds the bytes of the
  // earlier calls and perhaps more.
  bool By(std::string_view start) {
    for (; carriageReturnAt_ < start.size() && !carriageReturn_; ++carriageReturnAt_) {
      carriageReturn_ = start[carriageReturnAt_] == '\r';
    }
    if (!carriageReturn_) return false;
    if (requested_ != InputEncoding::Auto || start.starts_with("\xEF\xBB\xBF")) return true;
    while (!notUtf8_ && utf8At_ < start.size()) {
      const std::size_t length = Utf8Length(static_cast<unsigned char>(start[utf8At_]));
      if (length == 0) {
        notUtf8_ = true;
        break;
      }
      if (utf8At_ + length > start.size()) break;  // cut: the rest is still to come
      for (std::size_t k = 1; k < length; ++k) {
        notUtf8_ |= !IsUtf8Continuation(static_cast<unsigned char>(start[utf8At_ + k]));
      }
      utf8At_ += length;
    }
    while (!notEucJp_ && eucJpAt_ < start.size()) {
      const auto byte = static_cast<unsigned char>(start[eucJpAt_]);
      std::size_t length = 1;
      if (byte == 0x8E || IsEucByte(byte)) {
        length = 2;
      } else if (byte == 0x8F) {
        length = 3;
      } else if (byte >= 0x80) {
        notEucJp_ = true;
        break;
      }
      if (eucJpAt_ + length > start.size()) break;
      for (std::size_t k = 1; k < length; ++k) {
        notEucJp_ |= !IsEucByte(static_cast<unsigned char>(start[eucJpAt_ + k]));
      }
      eucJpAt_ += length;
    }
    // A byte that breaks UTF-8 is no 7-bit byte: ISO-2022-JP is out too.
    return notUtf8_ && notEucJp_;
  }

 private:
  const InputEncoding requested_;
  bool carriageReturn_ = false;
  bool notUtf8_ = false;
  bool notEucJp_ = false;
  // Where each look goes on: the first byte not looked at, or the start of
  // a character cut by the end of what came.
  std::size_t carriageReturnAt_ = 0;
  std::size_t utf8At_ = 0;
  std::size_t eucJpAt_ = 0;
};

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
  RethrowHeld();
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
  SettledForm settled(requested_);
  try {
    while (rawEnd_ < kSampleSize && !settled.By({raw_.data(), rawEnd_}) && FillRaw()) {
    }
  } catch (...) {
    // A stop or a failure while the start comes in (a pipe that sends
    // nothing more, a log cut short): the whole messages that came are
    // converted first, and it is met when the bytes after them are asked for.
    held_ = std::current_exception();
  }
  const std::string_view sample(raw_.data(), rawEnd_);
  const InputForm found = DetectInputForm(sample, innerEnded_);
  form_ = found;
  if (requested_ != InputEncoding::Auto) {
    form_.encoding = requested_;
    form_.byteOrderMark = requested_ == InputEncoding::Utf8 && found.byteOrderMark;
  }
  if (form_.byteOrderMark) rawBegin_ = 3;
  decoder_ = MakeInputDecoder(form_.encoding);
  passThrough_ = form_.encoding == InputEncoding::ShiftJis && !form_.lineFeedEnds;
  return form_;
}

std::size_t TranscodingSource::Read(char* buffer, std::size_t size) {
  Form();
  if (passThroughDirect_) {
    RethrowHeld();
    return inner_.Read(buffer, size);
  }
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
      // Once the log has ended, it is not asked again.
      if (rawBegin_ == rawEnd_ && rawEnd_ > 0 && !innerEnded_) {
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

void TranscodingSource::RethrowHeld() {
  if (held_) std::rethrow_exception(std::exchange(held_, nullptr));
}

std::size_t TranscodingSource::Convert(std::string_view input, bool final, char*& out) {
  Cp932Output output(out, form_.lineFeedEnds, previous_);
  return decoder_->Decode(input, final, output);
}

}  // namespace pelavoro
