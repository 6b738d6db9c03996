// Two files' bytes as `diff -u` shows them, for a golden file's failure:
// the lines that differ, each hunk with three lines of context.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelavoro::testing {

namespace unified_diff {

// A line with its "\n", or without one at the end of a file.
inline std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

// "-3,2": a range of `count` lines after `before` lines, as diff writes it.
inline std::string Range(char sign, std::size_t before, std::size_t count) {
  std::string range(1, sign);
  range += std::to_string(count == 0 ? before : before + 1);
  if (count != 1) range += "," + std::to_string(count);
  return range;
}

}  // namespace unified_diff

// Empty when the two are the same.
inline std::string UnifiedDiff(std::string_view expected, std::string_view written,
                               std::string_view expectedName, std::string_view writtenName) {
  using unified_diff::Lines;
  const std::vector<std::string_view> a = Lines(expected), b = Lines(written);
  // Longest common subsequence of the lines after each pair of positions.
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::size_t> common((n + 1) * (m + 1), 0);
  const auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      common[at(i, j)] = a[i] == b[j] ? common[at(i + 1, j + 1)] + 1
                                      : std::max(common[at(i + 1, j)], common[at(i, j + 1)]);
    }
  }
  struct Step {
    char sign;         // ' ', '-' or '+'
    std::size_t i, j;  // lines of each side before it
  };
  std::vector<Step> steps;
  for (std::size_t i = 0, j = 0; i < n || j < m;) {
    if (i < n && j < m && a[i] == b[j]) {
      steps.push_back({' ', i++, j++});
    } else if (j == m || (i < n && common[at(i + 1, j)] >= common[at(i, j + 1)])) {
      steps.push_back({'-', i++, j});
    } else {
      steps.push_back({'+', i, j++});
    }
  }
  constexpr std::size_t kContext = 3;
  std::string diff;
  for (std::size_t k = 0; k < steps.size();) {
    if (steps[k].sign == ' ') {
      ++k;
      continue;
    }
    // A hunk: context before, the changes and what lies between changes
    // closer than twice the context, context after.
    const std::size_t first = k > kContext ? k - kContext : 0;
    std::size_t last = k;  // the last change
    for (std::size_t next = k + 1; next < steps.size() && next <= last + 2 * kContext + 1; ++next) {
      if (steps[next].sign != ' ') last = next;
    }
    const std::size_t end = std::min(steps.size(), last + 1 + kContext);
    std::size_t fromA = 0, fromB = 0;
    for (std::size_t s = first; s < end; ++s) {
      fromA += steps[s].sign != '+';
      fromB += steps[s].sign != '-';
    }
    if (diff.empty()) {
      diff = "--- " + std::string(expectedName) + "\n+++ " + std::string(writtenName) + "\n";
    }
    diff += "@@ " + unified_diff::Range('-', steps[first].i, fromA) + " " +
            unified_diff::Range('+', steps[first].j, fromB) + " @@\n";
    for (std::size_t s = first; s < end; ++s) {
      const std::string_view line = steps[s].sign == '+' ? b[steps[s].j] : a[steps[s].i];
      diff += steps[s].sign;
      diff += line;
      if (!line.ends_with('\n')) diff += "\n\\ No newline at end of file\n";
    }
    k = end;
  }
  return diff;
}

}  // namespace pelavoro::testing
