// Speed of the data file reader: the scan (names, ranges, row count) and
// reading every row, as the graphics dialog does after Finish.
//
// The file is TARVEN_DATAFILE when set (bench/compare_reader.sh passes the
// 1,000,000-row file there); otherwise a 100,000-row file of the same layout
// is written to the temporary folder first.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/DataFileReader.h"

namespace {

std::string MakeFile() {
  const std::string path =
      (std::filesystem::temp_directory_path() / "tarven-bench-data.txt").string();
  std::ofstream out(path, std::ios::binary);
  out << "TIME\nRABBITS\nFOXES\n#\n";
  char line[96];
  for (int i = 0; i < 100000; ++i) {
    const double t = i * 0.0065;
    std::snprintf(line, sizeof line, "%.10g %.10g %.10g\n", t, 2000 + 900 * std::sin(t / 5.6),
                  1080 + 400 * std::cos(t / 5.6));
    out << line;
  }
  return path;
}

const std::string& DataPath() {
  static const std::string path = [] {
    const char* given = std::getenv("TARVEN_DATAFILE");
    return given && *given ? std::string(given) : MakeFile();
  }();
  return path;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(DataPath())));
}

void Scan(benchmark::State& state, std::size_t blockSize) {
  tarven::DataFileReader reader(blockSize);
  for (auto _ : state) {
    if (!reader.Open(DataPath()) || !reader.Scan()) {
      state.SkipWithError(reader.Error().Message().c_str());
      return;
    }
    benchmark::DoNotOptimize(reader.DataRows);
  }
  state.counters["rows"] = reader.DataRows;
  SetBytes(state);
}

// The scan as the dialog runs it.
void BM_Scan(benchmark::State& state) { Scan(state, tarven::DataFileReader::DefaultBlockSize); }
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);

// The same with other sizes of the blocks read from the file.
void BM_ScanBlockSize(benchmark::State& state) {
  Scan(state, static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_ScanBlockSize)->Arg(16 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

void BM_ReadAllRows(benchmark::State& state) {
  tarven::DataFileReader reader;
  if (!reader.Open(DataPath()) || !reader.Scan()) {
    state.SkipWithError(reader.Error().Message().c_str());
    return;
  }
  for (auto _ : state) {
    double sum = 0;
    reader.FirstRow();
    for (std::int32_t row = 2; row <= reader.DataRows; ++row) {
      reader.NextRow();
      sum += reader.Row[2];
    }
    benchmark::DoNotOptimize(sum);
  }
  SetBytes(state);
}
BENCHMARK(BM_ReadAllRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
