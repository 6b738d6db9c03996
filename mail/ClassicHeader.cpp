#include "mail/ClassicHeader.h"

#include "mail/SubjectPrefix.h"

namespace pelavoro {
namespace {

// Log values and the prefix come from outside: a CR or LF in them would
// start a new header line.
std::string OnOneLine(std::string_view value) {
  std::string line(value);
  for (char& byte : line) {
    if (byte == '\n' || byte == '\r') byte = ' ';
  }
  return line;
}

}  // namespace

std::string HeaderBlock(const MessageValues& values, std::string_view prefix) {
  const HeaderValues& header = values.header;
  std::string block;
  block.reserve(256);
  block += "From: " + OnOneLine(header.name) + " <" + OnOneLine(header.memberId) + "@";
  block += kMemberMailDomain;
  block += ">\r\nSubject: ";
  if (!prefix.empty()) block += OnOneLine(ExpandPrefix(prefix, header.number)) + " ";
  block += OnOneLine(header.subject) + "\r\n";
  block += "Date: " + values.formattedDate + " +0900\r\n";
  block +=
      "Message-Id: <" + (values.messageStem.empty() ? header.number : values.messageStem) + ">\r\n";
  if (!values.replyNumber.empty()) block += "References: <" + values.replyNumber + ">\r\n";
  block += "Content-Type: text/plain; charset=\"Shift_JIS\"\r\n";
  block += "Content-Transfer-Encoding: 8bit\r\n";
  return block;
}

}  // namespace pelavoro
