#include "conversion/Failures.h"

#include <cstring>

namespace pelavoro {

IoFailureError::IoFailureError(IoFailure failure)
    : std::runtime_error(IoFailureText(failure)), failure_(std::move(failure)) {}

void ThrowIoFailure(const char* action, const std::filesystem::path& path, int error) {
  throw IoFailureError(IoFailure{action, path, error});
}

std::string IoFailureText(const IoFailure& failure) {
  return failure.action + " " + failure.path.string() + ": " + std::strerror(failure.error);
}

}  // namespace pelavoro
