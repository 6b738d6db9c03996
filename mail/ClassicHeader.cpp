/*
 * Builds a message's header block by appending to the caller's string, one header after another.
 * Names, member ids, subjects and the expanded prefix go through AppendOnOneLine, which turns line
 * breaks into spaces. The block ends with the last header's CR LF; no blank line is added.
 */
#include "mail/ClassicHeader.h"

#include "mail/SubjectPrefix.h"
#include "messages/MessageIds.h"

namespace pelavoro {
namespace {

// Log values and the prefix come from outside: a CR or LF in them would
// start a new header line.
void AppendOnOneLine(std::string& out, std::string_view value) {
  // Only the value just added is scanned, so the CR LF ends already in `out` stay.
  const std::size_t start = out.size();
  out += value;
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
  }
}

}  // namespace

void AppendHeaderBlock(std::string& block, const MessageValues& values, std::string_view prefix) {
  const HeaderValues& header = values.header;
  block += "From: ";
  AppendOnOneLine(block, header.name);
  block += " <";
  AppendOnOneLine(block, header.memberId);
  block += '@';
  block += kMemberMailDomain;
  block += ">\r\nSubject: ";
  if (!prefix.empty()) {
    AppendOnOneLine(block, ExpandPrefix(prefix, header.number));
    block += ' ';
  }
  AppendOnOneLine(block, header.subject);
  block += "\r\nDate: ";
  block += values.formattedDate;
  block += " +0900\r\nMessage-Id: <";
  // Without a stem the message's own number serves: "12" gives <12>.
  block += values.messageStem.empty() ? header.number : values.messageStem;
  block += ">\r\n";
  if (!values.replyNumber.empty()) {
    block += "References: <";
    block += values.replyNumber;
    block += ">\r\n";
  }
  block += "Content-Type: text/plain; charset=\"Shift_JIS\"\r\n";
  block += "Content-Transfer-Encoding: 8bit\r\n";
}

}  // namespace pelavoro
