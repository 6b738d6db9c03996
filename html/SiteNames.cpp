/*
 * Makes the names of a site's files and recognises them again. The builders turn stems, months,
 * member IDs and numbers into names, and IsSiteFileName accepts just the shapes a run can give, so
 * a change to a builder's form needs the same change there. TemporaryOf undoes TemporaryName and
 * relies on that check too. StartOf gives the opening bytes that go with a name.
 */
#include "html/SiteNames.h"

#include <algorithm>
#include <cstdio>

namespace pelavoro {
namespace {

#include "SiteFace.inc"

// Empty text is not digits, so callers need no check of their own for a missing number.
bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "1997-03": a month of 01 to 12.
bool IsMonth(std::string_view text) {
  // The length is tested first, which keeps the index and the substr calls in range. Two digits
  // compare as text just as they do as numbers, so "1997-13" is refused.
  return text.size() == 7 && IsDigits(text.substr(0, 4)) && text[4] == '-' &&
         IsDigits(text.substr(5)) && text.substr(5) >= "01" && text.substr(5) <= "12";
}

}  // namespace

// The length is given outright, so zero bytes within the face do not end it; the array's last byte
// is left out.
std::string_view MonoFaceBytes() { return {kMonoFaceArray, sizeof kMonoFaceArray - 1}; }

std::string_view MonoFaceLicenceText() {
  return {kMonoFaceLicenceArray, sizeof kMonoFaceLicenceArray - 1};
}

std::string_view StartOf(std::string_view name) {
  // The face and its licence are tested first, since they would otherwise fall through to
  // kScriptMark like every name without ".html".
  if (name == kMonoFace) return MonoFaceBytes();
  if (name == kMonoFaceLicence) return MonoFaceLicenceText();
  return name.ends_with(".html") ? kPageStart : kScriptMark;
}

std::string ThreadPageName(std::string_view stem) { return std::string(stem) + ".html"; }

std::string ThreadPartStem(std::string_view stem, std::uint32_t part) {
  std::string name(stem);
  // Parts count from 0 but names from 2: part 1 of "01234" is "01234_2". The "_" keeps it apart
  // from "01234-2", a repeated message number.
  if (part > 0) name += "_" + std::to_string(part + 1);
  return name;
}

std::string MonthPageName(std::string_view month) { return std::string(month) + ".html"; }

std::string DatesPageName(std::string_view month) {
  return "dates-" + std::string(month) + ".html";
}

std::string MemberPageName(std::string_view memberId) {
  // An ID that is too long or has other characters is written in hex: "ab" gives
  // "member-_6162.html". The "_" in front cannot occur in a plain ID, so the two forms never meet.
  const bool plain =
      memberId.size() <= 16 && std::all_of(memberId.begin(), memberId.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      });
  std::string name = "member-";
  if (plain) {
    name += memberId;
  } else {
    static constexpr char kHex[] = "0123456789abcdef";
    name += '_';
    for (const char c : memberId) {
      name += kHex[static_cast<unsigned char>(c) >> 4];
      name += kHex[static_cast<unsigned char>(c) & 15];
    }
  }
  return name + ".html";
}

std::string SearchPieceName(std::size_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "search-%04zu.js", number);
  return name;
}

std::string SearchTermsName(std::size_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "terms-%04zu.js", number);
  return name;
}

bool IsSiteFileName(std::string_view name) {
  // The fixed names go first: "search.js" and "index.html" fit none of the patterns below.
  for (const std::string_view own : kSiteFiles) {
    if (name == own) return true;
  }
  const auto endsWith = [&](std::string_view end) {
    return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
  };
  // Only the names a run can give: a user's "0001.html" or "2024-1.html"
  // is no page of a site, and never stops a run.
  const auto isCount = [](std::string_view digits, std::size_t width) {
    // Mirrors a zero-padded number: at width 4, "0001" and "12345" pass, but "01234" does not, as
    // padding never makes it longer than the width.
    return IsDigits(digits) &&
           (digits.size() == width || (digits.size() > width && digits.front() != '0'));
  };
  if (endsWith(".js")) {
    for (const std::string_view start : {"search-", "terms-"}) {
      if (name.starts_with(start)) {
        // What lies between the start and ".js": for "search-0001.js", 14 - 7 - 3 = 4 characters.
        return isCount(name.substr(start.size(), name.size() - start.size() - 3), 4);
      }
    }
    return false;
  }
  if (!endsWith(".html")) return false;
  if (name.starts_with("member-")) {
    const std::string_view id = name.substr(7, name.size() - 12);
    if (id.starts_with('_')) {
      // The "_" and two digits a byte make the length odd, as in "_e383ad" with 7. Capital hex
      // digits are refused because MemberPageName writes small ones.
      return id.size() > 1 && id.size() % 2 == 1 &&
             std::all_of(id.begin() + 1, id.end(),
                         [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    }
    return !id.empty() && id.size() <= 16 && std::all_of(id.begin(), id.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
  }
  if (name.starts_with("dates-")) return IsMonth(name.substr(6, name.size() - 11));
  // Thread pages (a message's five-digit number, "-2"... for a repeated
  // one; "_2"... for the further pages of a long thread) and month pages
  // ("1997-03").
  std::string_view stem = name.substr(0, name.size() - 5);
  if (const std::size_t part = stem.find('_'); part != std::string_view::npos) {
    const std::string_view k = stem.substr(part + 1);
    // Further pages count from 2, as the first has no suffix, so "01234_1.html" is no page of a
    // site.
    if (!isCount(k, 1) || k == "0" || k == "1") return false;
    stem = stem.substr(0, part);
    if (stem.find('-') == std::string_view::npos) return stem.size() == 5 && IsDigits(stem);
    // A repeated number's thread can have further pages too: "01234-2_3" splits into "01234", "2"
    // and "3".
    const std::string_view before = stem.substr(0, stem.find('-')),
                           after = stem.substr(stem.find('-') + 1);
    return before.size() == 5 && IsDigits(before) && isCount(after, 1) && after != "0" &&
           after != "1";
  }
  const std::size_t dash = stem.find('-');
  if (dash == std::string_view::npos) return stem.size() == 5 && IsDigits(stem);
  const std::string_view before = stem.substr(0, dash), after = stem.substr(dash + 1);
  if (!IsDigits(before)) return false;
  // Five digits before the dash mean a message, four a month: "01234-2" passes here and "1997-03"
  // below.
  if (before.size() == 5) return isCount(after, 1) && after != "0" && after != "1";
  return IsMonth(stem);
}

std::string TemporaryName(std::string_view name) { return "." + std::string(name) + ".tmp"; }

std::string_view TemporaryOf(std::string_view name) {
  constexpr std::string_view kEnd = ".tmp";
  // The length test leaves at least one character between the dot and the end, so ".tmp" alone is
  // refused.
  if (name.size() <= 1 + kEnd.size() || !name.starts_with('.') || !name.ends_with(kEnd)) return {};
  const std::string_view site = name.substr(1, name.size() - 1 - kEnd.size());
  // The result is a view into `name` and lasts no longer than its characters. A spill's name also
  // has the dot and ".tmp", but its middle is no site file's name, so it gives empty.
  return IsSiteFileName(site) ? site : std::string_view{};
}

void AppendLinkPath(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    // Unsigned, so that the shift below gives 0 to 15 for every byte. A "%" in the text is escaped
    // as well, to "%25", so a browser decodes the link to the same bytes.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~' ||
        byte == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
}

}  // namespace pelavoro
