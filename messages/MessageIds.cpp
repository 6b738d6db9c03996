/*
 * Turns arbitrary bytes into text fit for message ids and mail addresses. One escaping loop serves
 * both a member's address and a log id drawn from a file name; only the latter is cut to a
 * greatest length.
 */
#include "messages/MessageIds.h"

#include "file/PathText.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

bool IsIdByte(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '_';
}

}  // namespace

void AppendEscapedId(std::string& out, std::string_view bytes) {
  // No other input gives a lone "=", since "=" itself becomes "=3D", so empty stays distinct.
  if (bytes.empty()) out += '=';
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsIdByte(byte)) {
      out += c;
    } else {
      AppendHexEscape(out, byte);
    }
  }
}

std::string EscapedIdText(std::string_view bytes) {
  std::string escaped;
  AppendEscapedId(escaped, bytes);
  return escaped;
}

std::string LogIdOf(const std::filesystem::path& logPath, const std::string& givenId) {
  // Returned as it stands, neither escaped nor cut, so it must come in escaped.
  if (!givenId.empty()) return givenId;
  std::string id = EscapedIdText(PathText(logPath.stem()));
  if (id.size() > kMaxLogIdLength) {
    std::size_t length = kMaxLogIdLength;
    // An escape is "=" and two digits: never cut one.
    if (id[length - 1] == '=') {
      length -= 1;
    } else if (id[length - 2] == '=') {
      // With "=" at index 198 the digits are at 199 and 200; a cut at 200 would split them, so 198
      // bytes stay.
      length -= 2;
    }
    id.resize(length);
  }
  return id;
}

void AppendMemberAddress(std::string& out, std::string_view memberId) {
  AppendEscapedId(out, memberId);
  out += '@';
  out += kMemberMailDomain;
}

std::string MemberAddress(std::string_view memberId) {
  std::string address;
  AppendMemberAddress(address, memberId);
  return address;
}

}  // namespace pelavoro
