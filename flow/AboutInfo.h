// Who made the program, as the About message shows it.
#pragma once

namespace pelavoro {

// Placeholders under example.org until the project has real addresses.
inline constexpr const char* kAuthorName = "Pelavoro project";
inline constexpr const char* kAuthorMail = "pelavoro@example.org";
inline constexpr const char* kAuthorHomePage = "https://pelavoro.example.org/";

}  // namespace pelavoro
