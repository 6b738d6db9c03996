#include "conversion/Failures.h"

#include <cstring>

#include "text/CodePage.h"

namespace pelavoro {

void ThrowIoFailure(const char* what, const std::filesystem::path& path, int error) {
  throw IoFailure(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

DateConversionError::DateConversionError(std::string_view dateText)
    : std::runtime_error("'" + Cp932ToUtf8(dateText) + "' は日付または時刻ではありません"),
      dateText_(dateText) {}

}  // namespace pelavoro
