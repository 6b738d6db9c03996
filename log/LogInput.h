// Logs as they survive today: EUC-JP, UTF-8 or ISO-2022-JP, with LF line
// ends. Before lines are split, the log's bytes are brought into the form
// the line rules expect: code page 932 with CR LF line ends.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "log/InputDecoder.h"
#include "log/LogReader.h"
#include "options/ConversionOptions.h"
#include "text/ByteBuffer.h"

namespace pelavoro {

// The form of a log from its first bytes (`complete`: they are all of it).
// A byte order mark or valid UTF-8 with non-ASCII bytes is UTF-8; escape
// sequences of JIS X 0208 or half-width kana in 7-bit text are ISO-2022-JP; bytes that are
// valid EUC-JP throughout are EUC-JP (real Shift_JIS Japanese text always
// holds lead bytes 0x81-0x9F, which EUC-JP never has); anything else is
// Shift_JIS. Lines end in LF alone when the start holds an LF and no CR at
// all: in a log with CR line ends a lone LF stays a byte of its line.
InputForm DetectInputForm(std::string_view start, bool complete);

// The log's bytes in code page 932 with CR LF line ends, whatever its form.
// A Shift_JIS log with CR line ends passes through untouched. A character
// with no code page 932 form becomes "?".
class TranscodingSource : public ByteSource {
 public:
  // `encoding` Auto: found from the log's first 64 KB, or fewer once no
  // more can change what they say (a Shift_JIS log with CR line ends).
  // A failure of `inner` (or a stop it throws) while that start comes in is
  // thrown from Read once the bytes before it have been read.
  TranscodingSource(ByteSource& inner, InputEncoding encoding);
  ~TranscodingSource() override;

  // The form found (or given); reads the log's start the first time.
  const InputForm& Form();
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  // Converts `input` from its start to `out`, moving it on; returns how many
  // bytes were used (a character cut at the end waits for the rest, unless
  // `final`). No byte of input gives more than two of output.
  std::size_t Convert(std::string_view input, bool final, char*& out);
  bool FillRaw();
  // Throws what stopped the reading of the log's start, once.
  void RethrowHeld();

  static constexpr std::size_t kMinimumRead = 16;

  ByteSource& inner_;
  InputEncoding requested_;
  std::unique_ptr<InputDecoder> decoder_;
  InputForm form_;
  bool started_ = false;
  bool passThrough_ = false;
  bool passThroughDirect_ = false;
  bool innerEnded_ = false;
  ByteBuffer raw_;  // log bytes read and not converted yet
  std::size_t rawBegin_ = 0;
  std::size_t rawEnd_ = 0;
  char small_[kMinimumRead] = {};
  std::size_t smallBegin_ = 0;
  std::size_t smallEnd_ = 0;
  char previous_ = 0;        // the last byte put, for LF after CR
  std::exception_ptr held_;  // what stopped the reading of the start
};

}  // namespace pelavoro
