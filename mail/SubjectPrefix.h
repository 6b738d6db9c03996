// The subject prefix: a template the person typed, with "\#" standing for
// the message's number.
#pragma once

#include <string>
#include <string_view>

namespace pelavoro {

// `prefix` with every marker "\#" replaced by `number`. A backslash that is
// the second byte of a double-byte character starts no marker.
std::string ExpandPrefix(std::string_view prefix, std::string_view number);

// The same for the prefix as typed (UTF-8): "\#" and "¥#" (the yen sign
// is the backslash of Japanese keyboards, as code page 932 has it) are
// markers. `prefix` is made fit first by PrefixText.
std::string ExpandUnicodePrefix(std::string_view prefix, std::string_view number);

// The prefix as typed (UTF-8) made fit for a header: a control character
// becomes a space (nothing can start a header line), and bytes that are no
// UTF-8 become "?", as they do in code page 932.
std::string PrefixText(std::string_view utf8);

}  // namespace pelavoro
