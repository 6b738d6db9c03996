// The lines a box shows its text in: broken only where a reader expects it.
#pragma once

#include <QString>

#include <limits>

class QFontMetrics;

namespace pelavoro {

// `text` in lines no wider than `width` as `metrics` measures them. A line
// breaks only at a space (which goes) or after Japanese punctuation, never
// inside a word; a path (from a "/" at a line's start or after a space, up
// to a space before a Japanese character, or the line's end) is never
// broken and starts a line of its own when it does not fit after what is
// before it. A piece wider than `width` is a line of its own, whole; only a
// path wider than `widest` (the most a box can show) breaks, after a "/".
QString WrappedBoxText(const QString& text, const QFontMetrics& metrics, int width,
                       int widest = std::numeric_limits<int>::max());

}  // namespace pelavoro
