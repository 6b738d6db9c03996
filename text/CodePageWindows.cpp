// Code page 932 through the code pages of Windows, giving the same bytes as
// glibc's CP932 converter gives on Linux: Windows decodes byte 0x80 (some
// versions 0xA0 and 0xFD to 0xFF too) and encodes U+0080 and U+F8F0 to
// U+F8F3, where glibc has no form; glibc encodes nine characters that
// Windows has only as look-alikes, and leaves out the Unicode tag characters.
#include <windows.h>

#include <array>

#include "text/CodePage.h"
#include "text/ShiftJis.h"
#include "text/Utf8.h"

namespace pelavoro {
namespace {

constexpr UINT kCodePage932 = 932;

struct Extra {
  char32_t character;
  std::uint16_t cp932;
};

// The code page 932 forms glibc gives beyond Windows' own.
constexpr std::array<Extra, 9> kGlibcExtras{{{U'\u00A2', 0x8191},
                                             {U'\u00A3', 0x8192},
                                             {U'\u00A5', 0x5C},
                                             {U'\u00AC', 0x81CA},
                                             {U'\u2014', 0x815C},
                                             {U'\u2016', 0x8161},
                                             {U'\u203E', 0x7E},
                                             {U'\u2212', 0x817C},
                                             {U'\u301C', 0x8160}}};

// Single bytes that glibc leaves undecoded and some Windows versions map to
// U+0080 or the private use area.
bool IsUndefinedByte(unsigned char byte) { return byte == 0x80 || byte == 0xA0 || byte >= 0xFD; }

void AppendUtf8(std::string& text, char32_t character) {
  char bytes[4];
  text.append(bytes, EncodeUtf8(character, bytes));
}

// The code page 932 bytes of one character, "?" when it has none.
void AppendCp932(std::string& text, char32_t character) {
  if (character < 0x80) {
    text += static_cast<char>(character);
    return;
  }
  if (character >= 0xE0000 && character <= 0xE007F) return;  // tags: nothing to show
  for (const Extra& extra : kGlibcExtras) {
    if (extra.character == character) {
      if (extra.cp932 > 0xFF) text += static_cast<char>(extra.cp932 >> 8);
      text += static_cast<char>(extra.cp932 & 0xFF);
      return;
    }
  }
  if (character == 0x80 || (character >= 0xF8F0 && character <= 0xF8F3) || character > 0xFFFF) {
    text += '?';
    return;
  }
  const auto wide = static_cast<wchar_t>(character);
  char bytes[2];
  BOOL usedDefault = FALSE;
  // Without WC_NO_BEST_FIT_CHARS many characters would become look-alikes.
  const int length = ::WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes,
                                           sizeof bytes, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) {
    text += '?';
  } else {
    text.append(bytes, static_cast<std::size_t>(length));
  }
}

// The character of code page 932 `bytes` (one or two), or nothing.
bool DecodeCp932(const char* bytes, int length, wchar_t& character) {
  return ::MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, bytes, length, &character, 1) ==
         1;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  std::string cp932;
  cp932.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t character = 0;
    std::size_t length = 0;
    if (DecodeUtf8(utf8, character, length)) {
      AppendCp932(cp932, character);
    } else {
      cp932 += '?';
      length = Utf8UnitLength(utf8);
    }
    utf8.remove_prefix(length);
  }
  return cp932;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string utf8;
  utf8.reserve(cp932.size() * 3 / 2);
  for (std::size_t i = 0; i < cp932.size();) {
    const auto byte = static_cast<unsigned char>(cp932[i]);
    if (byte < 0x80) {
      utf8 += static_cast<char>(byte);
      ++i;
      continue;
    }
    wchar_t character = 0;
    if (IsLeadByte(byte) && i + 1 < cp932.size() && DecodeCp932(cp932.data() + i, 2, character)) {
      AppendUtf8(utf8, static_cast<char32_t>(character));
      i += 2;
    } else if (!IsLeadByte(byte) && !IsUndefinedByte(byte) &&
               DecodeCp932(cp932.data() + i, 1, character)) {
      AppendUtf8(utf8, static_cast<char32_t>(character));
      ++i;
    } else {
      // A byte that starts no character: "?" for it, and go on after it.
      utf8 += '?';
      ++i;
    }
  }
  return utf8;
}

}  // namespace pelavoro
