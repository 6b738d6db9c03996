// The ids a run's messages carry besides their names: the log id that
// tells one log's message ids from another's, and the member's address.
// Every writer takes them from here, as the run decided them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace pelavoro {

// The online service's mail domain: a member's address is ID@domain, and
// every message id ends in it.
inline constexpr std::string_view kMemberMailDomain = "niftyserve.or.jp";

// Bytes made fit for a message id or an address's local part: letters,
// digits, "-" and "_" stay, every other byte becomes "=" and two upper-case
// hex digits (reversible, and "=" is allowed in both). Empty gives "=".
std::string EscapedIdText(std::string_view bytes);
void AppendEscapedId(std::string& out, std::string_view bytes);

// Longest log id once escaped: it goes into every Maildir file name, whose
// other parts take up to 36 of the 255 bytes a name may have.
inline constexpr std::size_t kMaxLogIdLength = 200;

// The log id of the log at `logPath`: `givenId` (escaped) when the run was
// given one, else the log's file name without its extension, escaped and
// cut to kMaxLogIdLength (between whole escapes) when longer.
std::string LogIdOf(const std::filesystem::path& logPath, const std::string& givenId);

// The member's address, ID@domain, with the ID escaped where needed.
std::string MemberAddress(std::string_view memberId);
void AppendMemberAddress(std::string& out, std::string_view memberId);

}  // namespace pelavoro
