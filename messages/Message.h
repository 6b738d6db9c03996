// One posted message as the log gives it: the values of its header and date
// lines, and the name it goes by in the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "messages/LineRecognition.h"
#include "messages/LogDate.h"
#include "options/ConversionOptions.h"

namespace pelavoro {

struct MessageValues {
  HeaderValues header;
  // "NNNNN", or "NNNNN-k" for the k-th message with one number in a run;
  // names the file and the Message-Id. Empty: the number.
  std::string messageStem;
  std::string formattedDate;
  std::string replyNumber;  // empty when the message answers none
  // An earlier log of the run (of the same log id) had this message whole.
  bool inEarlierLog = false;
};

// A date line whose date text is no real date or time: the run stops before
// that message's file; earlier message files are complete.
struct BadDate {
  std::string dateText;  // the 14 bytes of the date line, code page 932
  std::string messageNumber;
  std::uint64_t lineNumber = 0;  // of the date line in the log, from 1
  InputForm inputForm{};         // the form the log was found in
  std::size_t written = 0;       // whole messages written before it
  // Pages over an earlier site: none put in place, the earlier ones kept.
  bool earlierKept = false;
};

struct MessageHead {
  MessageValues values;
  LogDate date;
};

}  // namespace pelavoro
