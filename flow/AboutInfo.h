// Who made the program, as the About message shows it: only what is real,
// so no mail or home-page address until the project has one of its own.
#pragma once

namespace pelavoro {

inline constexpr const char* kAuthorName = "Pelavoro project";

}  // namespace pelavoro
