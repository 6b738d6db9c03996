// The two ways a conversion run stops early.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelavoro {

// A file of the run could not be opened, created, read, written or closed.
// The run turns every one of these into the same I/O error message; what()
// says what failed, for tests and diagnostics.
class IoFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws IoFailure for `what` ("cannot open", ...) on `path` with errno `error`.
[[noreturn]] void ThrowIoFailure(const char* what, const std::filesystem::path& path, int error);

// A date line's date text that is no real date or time. what() is the
// message the person reads (UTF-8), without the error box's final ".".
class DateConversionError : public std::runtime_error {
 public:
  explicit DateConversionError(std::string_view dateText);
  const std::string& DateText() const { return dateText_; }

 private:
  std::string dateText_;
};

}  // namespace pelavoro
