// How message texts look when a message box or the error box shows them.
#pragma once

#include <string>
#include <string_view>

namespace pelavoro {

// The text a message box shows: "&&" as a single "&", CR LF as a newline.
std::string DisplayedMessage(std::string_view message);

// `literal` (a path, a reason) in the dialect of boxes, menus and labels,
// where "&" marks an access key: every "&" doubled, so that it shows as it is.
std::string MarkedText(std::string_view literal);

// The error box's text: "." is added when the last byte sorts after ".",
// which every letter, digit and Japanese character does.
std::string ErrorBoxMessage(std::string_view message);

}  // namespace pelavoro
