// One Internet mail message file per posted message: its header block, the
// date and subject prefix that go into it, and the writer that puts it on disk.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/FileHandle.h"
#include "conversion/LineRecognition.h"

namespace pelavoro {

// The online service's mail domain: a member's address is ID@domain.
inline constexpr std::string_view kMemberMailDomain = "niftyserve.or.jp";

// `prefix` with every marker "\#" replaced by `number`. A backslash that is
// the second byte of a double-byte character starts no marker.
std::string ExpandPrefix(std::string_view prefix, std::string_view number);

// The date text YY/MM/DD HH:MM as a mail date without zone, such as
// "14 Mar 1997 12:34:00". Two-digit years fall in the hundred years that
// start 50 years before `currentYear`. Throws DateConversionError.
std::string ConvertLogDate(std::string_view dateText, int currentYear);

// The calendar year of the local time now.
int CurrentLocalYear();

struct MessageValues {
  HeaderValues header;
  std::string formattedDate;
  std::string replyNumber;  // empty when the message answers none
};

// The header block, every line ended by CR LF. An empty prefix means none.
std::string HeaderBlock(const MessageValues& values, std::string_view prefix);

// Writes message files one after another, through one buffer. A file is
// complete on disk once Close returns; the destructor closes a file left
// open by a failure, keeping what was written.
class MessageWriter {
 public:
  MessageWriter();
  ~MessageWriter();
  MessageWriter(const MessageWriter&) = delete;
  MessageWriter& operator=(const MessageWriter&) = delete;

  // Creates the file `name` in `folder`, replacing one of the same name.
  void Open(const OutputFolder& folder, std::string_view name);
  bool IsOpen() const { return file_.IsOpen(); }
  void Write(std::string_view bytes);
  // `line` followed by CR LF.
  void WriteLine(std::string_view line);
  void Close();

 private:
  void Flush();

  std::filesystem::path path_;
  FileHandle file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace pelavoro
