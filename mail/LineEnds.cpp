#include "mail/LineEnds.h"

#include "mail/FromQuoting.h"

namespace pelavoro {

void AppendWithLineFeeds(std::string& out, std::string_view lines, bool quoteFrom) {
  const char* next = lines.data();
  const char* const end = next + lines.size();
  while (next < end) {
    if (quoteFrom && (*next == 'F' || *next == '>') &&
        NeedsFromQuote({next, static_cast<std::size_t>(end - next)})) {
      out += '>';
    }
    const auto* lineFeed =
        static_cast<const char*>(std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
    if (lineFeed == nullptr) {
      out.append(next, end);
      return;
    }
    // A CR only ever comes before the LF that ends a line of the log.
    const char* const stop = lineFeed > next && lineFeed[-1] == '\r' ? lineFeed - 1 : lineFeed;
    out.append(next, stop);
    out += '\n';
    next = lineFeed + 1;
  }
}

}  // namespace pelavoro
