// A Shift_JIS log is code page 932 already: only its line ends may change.
#include "log/InputDecoder.h"

namespace pelavoro {
namespace {

class ShiftJisDecoder : public InputDecoder {
 public:
  std::size_t Decode(std::string_view input, bool, Cp932Output& out) override {
    std::size_t i = 0;
    while (i < input.size()) {
      // Copied in runs up to each LF, which may need a CR in front.
      const void* lineFeed = std::memchr(input.data() + i, '\n', input.size() - i);
      const std::size_t run =
          lineFeed != nullptr
              ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - input.data())
              : input.size();
      if (run > i) out.PutRun(input.data() + i, run - i);
      if (run < input.size()) out.Put('\n');
      i = run + 1;
    }
    return input.size();
  }
};

}  // namespace

std::unique_ptr<InputDecoder> MakeShiftJisDecoder() { return std::make_unique<ShiftJisDecoder>(); }

std::unique_ptr<InputDecoder> MakeInputDecoder(InputEncoding encoding) {
  switch (encoding) {
    case InputEncoding::Utf8:
      return MakeUtf8Decoder();
    case InputEncoding::EucJp:
      return MakeEucJpDecoder();
    case InputEncoding::Iso2022Jp:
      return MakeIso2022JpDecoder();
    case InputEncoding::Auto:
    case InputEncoding::ShiftJis:
      break;
  }
  return MakeShiftJisDecoder();
}

}  // namespace pelavoro
