// The names a site's files are given, and how each of them begins: the one
// place that decides which files of a folder are a site's (a later run may
// replace them) and which are the user's (never written over).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelavoro {

// The files of a site beside its logs' places, which no place may be named:
// the index (of the site, or of a log that is the whole site; a log's own
// in its place too), the search page, its script, the style, the list of
// members, and the site's own fixed-pitch face with its licence.
inline constexpr std::string_view kIndexPage = "index.html";
inline constexpr std::string_view kSearchPage = "search.html";
inline constexpr std::string_view kSearchScript = "search.js";
inline constexpr std::string_view kStyleSheet = "style.css";
inline constexpr std::string_view kMembersPage = "members.html";
inline constexpr std::string_view kMonoFace = "pelavoro-mono.woff";
inline constexpr std::string_view kMonoFaceLicence = "pelavoro-mono-license.txt";
inline constexpr std::string_view kSiteFiles[] = {
    kIndexPage, kSearchPage, kSearchScript, kStyleSheet, kMembersPage, kMonoFace, kMonoFaceLicence};

// How every file of a site begins, so that a later run tells the files it
// may replace from the user's own: a page with kPageStart, the style sheet,
// the script and every search piece with kScriptMark. The face and its
// licence can carry no mark: each is known by its bytes, all of them.
inline constexpr std::string_view kPageStart =
    "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"generator\" content=\"Pelavoro\">\n";
inline constexpr std::string_view kScriptMark = "/* generator: Pelavoro */\n";

// The bytes of the face and of its licence, as every run writes them.
std::string_view MonoFaceBytes();
std::string_view MonoFaceLicenceText();

// How a site's file of the name `name` begins: kPageStart, kScriptMark, or
// for the face and its licence their whole bytes.
std::string_view StartOf(std::string_view name);

// Each message's html on its way to its thread's page, beside the pages; the
// rows of the members' pages on their way, at the site's top.
inline constexpr std::string_view kSpillName = ".pelavoro-html.tmp";
inline constexpr std::string_view kMembersSpillName = ".pelavoro-members.tmp";
// The texts of the site's search on their way into its pieces, and the runs
// of their index on their way to being merged, beside the site's top.
inline constexpr std::string_view kSearchSpillName = ".pelavoro-search.tmp";
inline constexpr std::string_view kTermsSpillName = ".pelavoro-terms.tmp";
// Whether `name` is one of the spills' names above.
inline bool IsSpillName(std::string_view name) {
  return name == kSpillName || name == kMembersSpillName || name == kSearchSpillName ||
         name == kTermsSpillName;
}

// The page of the thread whose first message is `stem`: "01234.html".
std::string ThreadPageName(std::string_view stem);
// Of a thread written in several pages, the stem of its page `part` (from
// 0): "01234" for the first, then "01234_2", "01234_3"...
std::string ThreadPartStem(std::string_view stem, std::uint32_t part);

// The page of the month "1997-03" (MonthName): "1997-03.html".
std::string MonthPageName(std::string_view month);

// The page of the messages of the month "1997-03" by date: "dates-1997-03.html".
std::string DatesPageName(std::string_view month);

// The page of the member `memberId` (the log's bytes) at the site's top:
// "member-ABC01234.html"; an ID of other characters than capital letters
// and digits by its bytes in hex, "member-_e383ad.html", so that no name of
// a member is a path or differs from another only by case.
std::string MemberPageName(std::string_view memberId);

// The search pieces' names: "search-0001.js", ...; and those of the index
// of their terms: "terms-0001.js", ...
std::string SearchPieceName(std::size_t number);
std::string SearchTermsName(std::size_t number);

// Whether `name` has the shape of a name a site's files are given
// (index.html, 01234.html, 01234-2.html, 01234_2.html, 1997-03.html, dates-1997-03.html,
// member-ABC01234.html, search-0001.js, terms-0001.js...).
bool IsSiteFileName(std::string_view name);

// The hidden name a site's file `name` is written under: ".01234.html.tmp".
std::string TemporaryName(std::string_view name);

// The site file's name whose temporary `name` is (".01234.html.tmp"); empty
// for any other name.
std::string_view TemporaryOf(std::string_view name);

// `text` (UTF-8) as a part of a link's path: bytes other than letters,
// digits and "-._~/" as %XX.
void AppendLinkPath(std::string& out, std::string_view text);

}  // namespace pelavoro
