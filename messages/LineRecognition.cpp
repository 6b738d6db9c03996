/*
 * Tells message header and date lines from other lines by the digits and separators at fixed byte
 * positions, and cuts values at such positions. Cutting assumes the long layout, so a
 * short-numbered header must go through NormalizeShortHeader first, and its date line through
 * WidenDateLine before the reply number is read.
 */
#include "messages/LineRecognition.h"

#include <initializer_list>

#include "text/ByteString.h"

namespace pelavoro {
namespace {

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

// True when every byte at the given positions (from 1) is a digit.
bool DigitsAt(std::string_view line, std::size_t first, std::size_t last) {
  for (std::size_t position = first; position <= last; ++position) {
    if (!IsDigit(line[position - 1])) return false;
  }
  return true;
}

char At(std::string_view line, std::size_t position) { return line[position - 1]; }

// The size is tested first because At and DigitsAt do not check their positions.
bool IsLongHeader(std::string_view line) {
  return line.size() >= 12 && At(line, 6) == '/' && At(line, 12) == ' ' && DigitsAt(line, 1, 5) &&
         DigitsAt(line, 7, 11);
}

bool IsShortHeader(std::string_view line) {
  return line.size() >= 10 && At(line, 4) == '/' && line.substr(7, 3) == "   " &&
         DigitsAt(line, 1, 3) && DigitsAt(line, 5, 7);
}

}  // namespace

bool IsHeaderLine(std::string_view line, bool& shortNumbering) {
  if (IsLongHeader(line)) {
    shortNumbering = false;
    return true;
  }
  shortNumbering = IsShortHeader(line);
  return shortNumbering;
}

// For "123/120" the first twelve bytes become "00123/00120 ". The 27 bytes of id and name then
// move from 11 to 13, byte 38 is dropped, and the subject moves from 39 to 40.
std::string NormalizeShortHeader(std::string_view line) {
  std::string normalized;
  normalized.reserve(line.size() + 2);
  normalized += "00";
  normalized += Cut(line, 1, 4);
  normalized += "00";
  normalized += Cut(line, 5, 3);
  normalized += ' ';
  normalized += Cut(line, 11, 27);
  normalized += Cut(line, 39, 100);
  return normalized;
}

// Bytes 2 to 7 may hold anything.
bool IsDateLine(std::string_view line) {
  if (line.size() < 21 || At(line, 1) != '(') return false;
  for (std::size_t position : {8, 9, 11, 12, 14, 15, 17, 18, 20, 21}) {
    if (!IsDigit(At(line, position))) return false;
  }
  return At(line, 10) == '/' && At(line, 13) == '/' && At(line, 16) == ' ' && At(line, 19) == ':';
}

std::string WidenDateLine(std::string_view line) { return Insert("00", line, 24); }

HeaderValues CutHeaderValues(std::string_view longHeader) {
  return HeaderValues{
      .number = Cut(longHeader, 1, 5),
      .memberId = std::string(TrimTrailingBlanks(Cut(longHeader, 13, 10))),
      .name = std::string(TrimTrailingBlanks(Cut(longHeader, 23, 17))),
      .subject = std::string(TrimTrailingBlanks(Cut(longHeader, 40, 100))),
  };
}

std::string DateText(std::string_view dateLine) { return Cut(dateLine, 8, 14); }

std::string ReplyNumber(std::string_view dateLine) {
  // IsDateLine accepts lines of 21 bytes, so the length is tested before the digits.
  if (dateLine.size() < 28 || !DigitsAt(dateLine, 24, 28)) return {};
  return Cut(dateLine, 24, 5);
}

}  // namespace pelavoro
