// Conversion between code page 932 (Shift_JIS) bytes and UTF-8 text, for
// the places where bytes from a log or the settings file meet people.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelavoro {

// UTF-8 to code page 932. U+00A5 YEN SIGN becomes byte 92, as Japanese
// keyboards and fonts treat them as one; a character with no code page 932
// form, or a byte that is not valid UTF-8, becomes "?".
std::string Utf8ToCp932(std::string_view utf8);

// The characters of `utf8` that Utf8ToCp932 turns into "?", each once, in
// the order they first come.
std::string CharactersWithoutCp932Form(std::string_view utf8);

// The code page 932 form (lead byte * 256 + trail byte) of the JIS X 0212
// character 0x8F `second` `third` of EUC-JP as the Windows-era tools wrote
// it (eucJP-ms: the IBM characters and the user area); 0 when it has none.
std::uint16_t Jis0212AsCp932(unsigned char second, unsigned char third);

// Code page 932 to UTF-8; a byte sequence that is not valid code page 932
// becomes "?".
std::string Cp932ToUtf8(std::string_view cp932);

// A name of the file system as a person reads it: UTF-8 as it is, any other
// bytes (an old CD's or zip's Shift_JIS) decoded as code page 932.
std::string ShownName(std::string_view name);

}  // namespace pelavoro
