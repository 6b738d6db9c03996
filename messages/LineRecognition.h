// Recognises the two fixed-layout lines that begin every posted message in a
// log, and cuts their values. Positions are bytes counted from 1.
//
// Header line (long numbering):  NNNNN/NNNNN MEMBERID..NAME.............SUBJECT...
// Header line (short numbering): NNN/NNN   MEMBERID..NAME.............xSUBJECT...
// Date line:                     (......YY/MM/DD HH:MM..RRRRR
#pragma once

#include <string>
#include <string_view>

namespace pelavoro {

// True for a header line in either numbering. `shortNumbering` is set to
// whether the line is a short-numbered header line (false for no header line).
bool IsHeaderLine(std::string_view line, bool& shortNumbering);

// A short-numbered header line rewritten into the long layout: 123/120
// becomes 00123/00120 and the fields move to their long positions.
std::string NormalizeShortHeader(std::string_view line);

bool IsDateLine(std::string_view line);

// A date line under short numbering, with "00" inserted at 24 so that a
// three-digit reply number becomes a five-digit one.
std::string WidenDateLine(std::string_view line);

struct HeaderValues {
  std::string number;  // the MessageNumber: five digits
  std::string memberId;
  std::string name;
  std::string subject;
};

// Values of a header line in the long layout; fields beyond the end of a
// short line are shorter or empty.
HeaderValues CutHeaderValues(std::string_view longHeader);

// The 14 bytes YY/MM/DD HH:MM of a date line.
std::string DateText(std::string_view dateLine);

// The five-digit number of the answered message, or empty when the (widened)
// date line has none.
std::string ReplyNumber(std::string_view dateLine);

}  // namespace pelavoro
