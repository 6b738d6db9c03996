/*
 * Converts texts to and from the message-box dialect byte by byte. That works on UTF-8 because
 * "&", CR and LF never occur inside a multi-byte character.
 */
#include "report/MessageText.h"

namespace pelavoro {

std::string DisplayedMessage(std::string_view message) {
  std::string shown;
  shown.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    // Pairs are taken from the left, so "&&&" becomes "&&"; a lone "&" or CR is kept. At the last
    // byte compare() sees one character and matches neither pair.
    if (message.compare(i, 2, "&&") == 0) {
      shown.push_back('&');
      ++i;
    } else if (message.compare(i, 2, "\r\n") == 0) {
      shown.push_back('\n');
      ++i;
    } else {
      shown.push_back(message[i]);
    }
  }
  return shown;
}

std::string MarkedText(std::string_view literal) {
  std::string text;
  text.reserve(literal.size());
  for (const char c : literal) {
    text += c;
    if (c == '&') text += '&';
  }
  return text;
}

std::string ErrorBoxMessage(std::string_view message) {
  std::string shown(message);
  // Without the cast, a UTF-8 byte above 127 is negative where char is signed, and Japanese text
  // would get no full stop. A text ending in ")" gets none either, as ")" sorts before ".".
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown.push_back('.');
  return shown;
}

}  // namespace pelavoro
