// The program icon: a mail envelope, 32 x 32 in a few colours.
#pragma once

namespace pelavoro {

// One row of the picture per line.
// clang-format off
inline const char* const kProgramIconXpm[] = {
    "32 32 5 1",
    "  c None",
    "k c #000000",
    "w c #FFFFFF",
    "n c #000080",
    "r c #C00000",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "  kkkkkkkkkkkkkkkkkkkkkkkkkkkk  ",
    "  kknnnnnnnnnnnnnnnnnnnnnnnnkk  ",
    "  kwknnnnnnnnnnnnnnnnnnrrrrkwk  ",
    "  kwwknnnnnnnnnnnnnnnnnrrrrwwk  ",
    "  kwwwwknnnnnnnnnnnnnnnrrrrwwk  ",
    "  kwwwwwknnnnnnnnnnnnnnrrrrwwk  ",
    "  kwwwwwwknnnnnnnnnnnnkwwwwwwk  ",
    "  kwwwwwwwwknnnnnnnnkwwwwwwwwk  ",
    "  kwwwwwwwwwknnnnnnkwwwwwwwwwk  ",
    "  kwwwwwwwwwwknnnnkwwwwwwwwwwk  ",
    "  kwwwwwwwwwwwwkkwwwwwwwwwwwwk  ",
    "  kwwwwwwwwwwwwwwwwwwwwwwwwwwk  ",
    "  kwwwwwwwwwwwwwwwwwwwwwwwwwwk  ",
    "  kwwwwwwwwwwwwwwwwwwwwwwwwwwk  ",
    "  kwwwwwwwwwwwwwwwwwwwwwwwwwwk  ",
    "  kwwwwwwwwwwwwwwwwwwwwwwwwwwk  ",
    "  kwwwwwwwwwwwwwwwwwwwwwwwwwwk  ",
    "  kkkkkkkkkkkkkkkkkkkkkkkkkkkk  ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                "
};
// clang-format on

}  // namespace pelavoro
