// The header block of the message files of the log's time: the log's bytes
// (code page 932) as they are, every line ended by CR LF.
#pragma once

#include <string>
#include <string_view>

#include "messages/Message.h"

namespace pelavoro {

// The header block, appended to `block`. An empty prefix means none.
void AppendHeaderBlock(std::string& block, const MessageValues& values, std::string_view prefix);

}  // namespace pelavoro
