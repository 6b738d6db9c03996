#include "conversion/Failures.h"

#include "text/CodePage.h"

namespace pelavoro {

DateConversionError::DateConversionError(std::string_view dateText)
    : std::runtime_error("'" + Cp932ToUtf8(dateText) + "' は日付または時刻ではありません"),
      dateText_(dateText) {}

}  // namespace pelavoro
