// A box's text broken into lines before the task dialog sees it: the task
// dialog breaks a line too long for it anywhere, a path in the middle of a
// folder's name; here a line breaks at a space or after Japanese
// punctuation, and a path too long for a line only after a "\".
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pelavoro::win32 {

// `text` ("\n" between lines) with lines no wider than `width` by `measure`
// where it can be: a word or a piece of a path wider than that stays whole.
std::wstring WrappedBoxText(std::wstring_view text,
                            const std::function<int(std::wstring_view)>& measure, int width);

}  // namespace pelavoro::win32
