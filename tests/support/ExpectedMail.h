// The header block a message file is expected to start with, built from its
// values, so that fixtures say only what differs between messages.
#pragma once

#include <string>

namespace pelavoro::testing {

struct ExpectedHeader {
  std::string number = "00001";
  std::string memberId{};
  std::string name{};
  std::string subject{};  // with its prefix, as the Subject line shows it
  std::string date = "14 Mar 1997 12:34:00";
  std::string reply{};      // empty: no References line
  std::string messageId{};  // empty: the number
};

inline std::string ShiftJisHeaderBlock(const ExpectedHeader& h) {
  std::string block = "From: " + h.name + " <" + h.memberId + "@niftyserve.or.jp>\r\n";
  block += "Subject: " + h.subject + "\r\n";
  block += "Date: " + h.date + " +0900\r\n";
  block += "Message-Id: <" + (h.messageId.empty() ? h.number : h.messageId) + ">\r\n";
  if (!h.reply.empty()) block += "References: <" + h.reply + ">\r\n";
  block += "Content-Type: text/plain; charset=\"Shift_JIS\"\r\n";
  block += "Content-Transfer-Encoding: 8bit\r\n";
  return block;
}

}  // namespace pelavoro::testing
