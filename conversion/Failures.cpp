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
  std::string text = failure.action + " " + PathText(failure.path);
  // 0: the action says it all, no error of the system is behind it.
  if (failure.error != 0) text += ": " + ErrorText(failure.error);
  return text;
}

}  // namespace pelavoro
