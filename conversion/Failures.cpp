#include "conversion/Failures.h"

#include "file/FileHandle.h"
#include "file/PathText.h"

namespace pelavoro {

IoFailureError::IoFailureError(IoFailure failure)
    : std::runtime_error(IoFailureText(failure)), failure_(std::move(failure)) {}

void ThrowIoFailure(const char* action, const std::filesystem::path& path, int error) {
  throw IoFailureError(IoFailure{action, path, error});
}

std::string IoFailureText(const IoFailure& failure) {
  return failure.action + " " + PathText(failure.path) + ": " + ErrorText(failure.error);
}

}  // namespace pelavoro
