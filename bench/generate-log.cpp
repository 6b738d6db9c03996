// pelavoro-generate-log SEED SIZE_MB [--unique] [--one-message] > LOG
// Writes a deterministic log for benchmarks and tests to standard output.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "bench/LogGenerator.h"

int main(int argc, char** argv) {
  pelavoro::bench::LogShape shape;
  // Tells which value comes next: the seed at 0, the size at 1.
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--unique") {
      shape.uniqueNumbers = true;
    } else if (arg == "--one-message") {
      shape.oneMessage = true;
    } else if (positional == 0) {
      // Text that is not a number gives seed 0.
      shape.seed = std::strtoull(argv[i], nullptr, 10);
      ++positional;
    } else if (positional == 1) {
      // Read as a real number, so parts of a megabyte work: 0.5 gives 524288 bytes.
      shape.sizeBytes = static_cast<std::uint64_t>(std::strtod(argv[i], nullptr) * (1 << 20));
      ++positional;
    } else {
      // One argument too many. The count goes to 3 and stays there, which fails the test for
      // exactly two below.
      positional = 3;
    }
  }
  if (positional != 2) {
    std::cerr << "usage: pelavoro-generate-log SEED SIZE_MB [--unique] [--one-message]\n";
    return 64;
  }
  pelavoro::bench::GenerateLog(
      shape, [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
  return std::fflush(stdout) == 0 ? 0 : 1;
}
