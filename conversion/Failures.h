// How a file failure leaves the reader or the writer inside a run; the run
// turns it into its IoFailure result.
#pragma once

#include <filesystem>
#include <stdexcept>

#include "conversion/ConvertLogFile.h"

namespace pelavoro {

class IoFailureError : public std::runtime_error {
 public:
  explicit IoFailureError(IoFailure failure);
  const IoFailure& Failure() const { return failure_; }

 private:
  IoFailure failure_;
};

// Throws IoFailureError for `action` ("cannot open", ...) on `path` with the system's error number
// `error`.
[[noreturn]] void ThrowIoFailure(const char* action, const std::filesystem::path& path, int error);

// "cannot create out/00002.eml: No space left on device"
std::string IoFailureText(const IoFailure& failure);

}  // namespace pelavoro
