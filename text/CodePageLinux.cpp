#include "text/CodePage.h"
#include "text/Utf8.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace pelavoro {
namespace {

class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~IconvHandle() { iconv_close(handle_); }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

// Bytes that one undecodable input unit spans, so that it becomes one "?".
using SkipRule = std::size_t (*)(std::string_view rest);

// One byte only, so that after a bad lead byte the next byte is still decoded by itself.
std::size_t SkipOneByte(std::string_view) { return 1; }

std::string Convert(std::string_view input, const char* to, const char* from, SkipRule skip) {
  // Nothing to convert needs no converter: opening one reads glibc's module
  // files, which a run short of file descriptors (every log of a run over
  // many converts its prefix) cannot open.
  if (input.empty()) return {};
  IconvHandle converter(to, from);
  std::string output;
  output.reserve(input.size() * 2 + 16);
  char chunk[4096];
  std::size_t position = 0;
  while (position < input.size()) {
    char* in = const_cast<char*>(input.data() + position);
    std::size_t inLeft = input.size() - position;
    char* out = chunk;
    std::size_t outLeft = sizeof chunk;
    const std::size_t done = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
    const int error = errno;
    output.append(chunk, static_cast<std::size_t>(out - chunk));
    position = input.size() - inLeft;
    if (done != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) continue;
    // EILSEQ or EINVAL: replace the unit that does not convert and go on.
    output.push_back('?');
    position += skip(input.substr(position));
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return output;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  return Convert(utf8, "CP932", "UTF-8", Utf8UnitLength);
}

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert(cp932, "UTF-8", "CP932", SkipOneByte);
}

}  // namespace pelavoro
