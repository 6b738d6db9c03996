// The log's lines, each ended by CR LF, as a store wants them: split one by
// one, or with LF ends for the stores of Unix mail (mbox, Maildir).
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace pelavoro {

// Calls `handle` with each line of `lines`, each ended by `lineEnd` (CR LF
// or LF), without its end.
template <typename Handler>
void ForEachLine(std::string_view lines, std::string_view lineEnd, Handler&& handle) {
  // A CR only ever ends a line of the log; an LF ends one only where the
  // lines were found to hold no lone LF.
  while (!lines.empty()) {
    const auto* end = static_cast<const char*>(std::memchr(lines.data(), lineEnd[0], lines.size()));
    if (end == nullptr) {
      handle(lines);
      return;
    }
    const auto length = static_cast<std::size_t>(end - lines.data());
    handle(lines.substr(0, length));
    lines.remove_prefix(std::min(lines.size(), length + lineEnd.size()));
  }
}

// The same for lines ended by CR LF.
template <typename Handler>
void ForEachLine(std::string_view lines, Handler&& handle) {
  ForEachLine(lines, "\r\n", handle);
}

// Appends whole lines, each ended by CR LF, with LF ends instead, in one
// pass: at every LF (a lone one inside a line too, where an mbox reader
// splits as well) the next line is looked at, and with `quoteFrom` one read
// as "From " gets one more ">" (mboxrd).
void AppendWithLineFeeds(std::string& out, std::string_view lines, bool quoteFrom);

}  // namespace pelavoro
