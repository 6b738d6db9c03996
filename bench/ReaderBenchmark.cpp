// Throughput of the hot paths of a conversion over a large log in memory:
// splitting into lines, and the header and date line tests.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/LogGenerator.h"
#include "log/LogReader.h"
#include "messages/LineRecognition.h"

namespace {

// Generated on the first call and kept, so that the benchmarks all work on the same 64 MiB.
const std::string& BenchmarkLog() {
  static const std::string log = [] {
    std::string bytes;
    pelavoro::bench::LogShape shape;
    shape.sizeBytes = 64u << 20;
    pelavoro::bench::GenerateLog(shape, [&bytes](std::string_view piece) { bytes += piece; });
    return bytes;
  }();
  return log;
}

// Reads the whole log line by line, handing each line to `perLine`.
template <typename PerLine>
void ReadLog(benchmark::State& state, PerLine perLine) {
  // Fetched before the loop, since only the loop is timed and the first call generates the log.
  const std::string& log = BenchmarkLog();
  for (auto _ : state) {
    pelavoro::MemoryByteSource source(log);
    pelavoro::LogReader reader(source);
    std::size_t result = 0;
    while (!reader.AtEnd()) result += perLine(reader.ReadLine());
    // Without a use of the result, the compiler could drop the work being measured.
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.size()));
}

// Counts the lines and does nothing else with them, which leaves the cost of reading alone.
void ReadLines(benchmark::State& state) {
  ReadLog(state, [](std::string_view) { return std::size_t{1}; });
}
BENCHMARK(ReadLines)->Unit(benchmark::kMillisecond);

void ReadAndRecogniseLines(benchmark::State& state) {
  bool shortNumbering = false;
  ReadLog(state, [&shortNumbering](std::string_view line) {
    // Both tests run on each line, even when the first one matches, as + has no short cut.
    return std::size_t{pelavoro::IsHeaderLine(line, shortNumbering)} + pelavoro::IsDateLine(line);
  });
}
BENCHMARK(ReadAndRecogniseLines)->Unit(benchmark::kMillisecond);

// Splits the log into copied lines before the timed loop, so that the figure covers the two tests
// without the reading.
void RecogniseLines(benchmark::State& state) {
  std::vector<std::string> lines;
  {
    pelavoro::MemoryByteSource source(BenchmarkLog());
    pelavoro::LogReader reader(source);
    while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
  }
  std::int64_t bytes = 0;
  // The 2 is for the CR LF that ends each generated line.
  for (const auto& line : lines) bytes += static_cast<std::int64_t>(line.size() + 2);
  for (auto _ : state) {
    std::size_t found = 0;
    bool shortNumbering = false;
    for (const auto& line : lines) {
      found += pelavoro::IsHeaderLine(line, shortNumbering) + pelavoro::IsDateLine(line);
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(RecogniseLines)->Unit(benchmark::kMillisecond);

}  // namespace
