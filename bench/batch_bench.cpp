// korvan-convert export --all of a folder of 64 recordings, their recordings
// read one at a time (-j 1) and as many at once as the process has cores
// (-j N): the second should be at least 0.7 × N times as fast. Against a
// floor outside the project's code in the same run: one sequential read of
// every recording.
//
//   batch_bench [--recordings=64] [--records=12] [--entries=65000] [--jobs=N]
//               [--dir=FOLDER] [--out=OUTPUTS] [benchmark flags]
//
// The recordings (ESD CDM records of `entries` events each, fewer than a
// record's CSV takes worker threads for, so that each recording's export is
// one thread's work) are written once into FOLDER/batch_bench_<R>x<N>x<E>/ and
// kept; the outputs go into OUTPUTS (default FOLDER/batch_bench_out), emptied
// before each run. Each CSV is stored (fdatasync) before it counts as written,
// so that on a disk the run waits for it; OUTPUTS on a tmpfs (/dev/shm) leaves
// the processors' share alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "recording/layout.hpp"
#include "recording/usable_cores.hpp"
#include "tools/recording_builder.hpp"

#ifndef KORVAN_BENCH_DIR
#define KORVAN_BENCH_DIR "."
#endif
#ifndef KORVAN_CONVERT
#error "KORVAN_CONVERT must name the korvan-convert to run"
#endif

namespace {

namespace fs = std::filesystem;
using korvan::bench::SequentialRead;
using korvan::bench::WriteAll;

struct Config {
  unsigned recordings = 64;
  unsigned records = 12;
  std::uint32_t entries = 65'000;
  unsigned jobs = korvan::UsableCores();
  fs::path dir = KORVAN_BENCH_DIR;
  fs::path out;  // empty: dir / batch_bench_out
  fs::path Folder() const {
    return dir / ("batch_bench_" + std::to_string(recordings) + "x" + std::to_string(records) +
                  "x" + std::to_string(entries));
  }
  fs::path Out() const { return out.empty() ? dir / "batch_bench_out" : out; }
  fs::path File(unsigned k) const {
    std::string name = std::to_string(k);
    name.insert(0, 3 - std::min<std::size_t>(3, name.size()), '0');
    return Folder() / ("bench" + name + ".esd");
  }
};

Config config;

std::uint8_t Bcd(std::uint32_t v) {
  return static_cast<std::uint8_t>((v / 10) * 16 + v % 10);
}

// Block 0, then `records` ESD CDM records, each of `entries` events a second
// apart, readings over the calibration table's range.
void MakeRecording(const fs::path& path, unsigned seed) {
  const std::uint64_t recordBytes =
      korvan::kEntryOffset + std::uint64_t{config.entries} * korvan::kEntrySize;
  const std::uint64_t spaced =
      (recordBytes + korvan::kBlockSize - 1) / korvan::kBlockSize * korvan::kBlockSize;
  const std::uintmax_t size = korvan::kBlockSize + (config.records - 1) * spaced + recordBytes;
  korvan::bench::WriteOnce(path, size, [&](int fd) {
    WriteAll(fd, std::vector<std::uint8_t>(korvan::kBlockSize, 0));
    for (unsigned n = 0; n < config.records; ++n) {
      korvan::build::Record r(0);
      r.Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260})
          .Distance(1.5F)
          .Chars(34, "500")
          .Levels(3000, 2000)
          .Date(0x14, 0x03, 0x45)
          .EventCount(config.entries);
      auto bytes = r.Bytes();
      bytes.resize(korvan::kEntryOffset);
      bytes.reserve(spaced);
      for (std::uint32_t i = 0; i < config.entries; ++i) {
        const std::uint32_t t = (i + 3600 * n) % 86400;
        const auto reading = static_cast<std::uint16_t>(1000 + (i * 7919U + seed * 31U) % 1400);
        const std::uint8_t entry[korvan::kEntrySize] = {static_cast<std::uint8_t>(reading & 0xFF),
                                                        static_cast<std::uint8_t>(reading >> 8),
                                                        Bcd(t % 60),
                                                        Bcd(t / 60 % 60),
                                                        Bcd(t / 3600),
                                                        0,
                                                        0,
                                                        0};
        bytes.insert(bytes.end(), entry, entry + korvan::kEntrySize);
      }
      if (n + 1 < config.records) bytes.resize(spaced, 0);
      WriteAll(fd, bytes);
    }
  });
}

void ReadAll() {
  for (unsigned k = 0; k < config.recordings; ++k) {
    benchmark::DoNotOptimize(SequentialRead(config.File(k)));
  }
}

std::int64_t Bytes() {
  std::int64_t total = 0;
  for (unsigned k = 0; k < config.recordings; ++k) {
    total += static_cast<std::int64_t>(fs::file_size(config.File(k)));
  }
  return total;
}

void BM_ReadAll(benchmark::State& state) {
  for (auto _ : state) ReadAll();
  state.SetBytesProcessed(state.iterations() * Bytes());
}

void ExportAll(benchmark::State& state, unsigned jobs) {
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(config.Out());
    fs::create_directories(config.Out());
    state.ResumeTiming();
    if (!korvan::bench::RunProgram({KORVAN_CONVERT, "export", config.Folder().string(), "--all",
                                    "-q", "-j", std::to_string(jobs), "-o",
                                    config.Out().string()})) {
      throw std::runtime_error("korvan-convert export failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * Bytes());
  state.counters["jobs"] = jobs;
}

bool ParseOwnFlags(int& argc, char** argv) {
  korvan::bench::OwnFlags()
      .Number("recordings", config.recordings)
      .Number("records", config.records)
      .Number("entries", config.entries)
      .Number("jobs", config.jobs)
      .Path("dir", config.dir)
      .Path("out", config.out)
      .TakeOwn(argc, argv);
  return config.recordings > 0 && config.records > 0 && config.jobs > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseOwnFlags(argc, argv)) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  fs::create_directories(config.Folder());
  for (unsigned k = 0; k < config.recordings; ++k) MakeRecording(config.File(k), k);
  ReadAll();  // into the page cache

  const std::string many = "BM_ExportAll_j" + std::to_string(config.jobs);
  benchmark::RegisterBenchmark("BM_ReadAll", BM_ReadAll)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_ExportAll_j1", [](benchmark::State& s) { ExportAll(s, 1); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(many.c_str(), [](benchmark::State& s) { ExportAll(s, config.jobs); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  korvan::bench::RatioReporter reporter(::isatty(STDOUT_FILENO) == 1
                                            ? benchmark::ConsoleReporter::OO_Defaults
                                            : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  fs::remove_all(config.Out());

  const double read = reporter.Mean("BM_ReadAll");
  const double one = reporter.Mean("BM_ExportAll_j1");
  const double all = reporter.Mean(many);
  if (one > 0 && all > 0) {
    std::printf(
        "%u recordings of %u records of %u events (%lld MiB) into %s: read %.0f ms, export -j 1 "
        "%.0f ms, -j %u %.0f ms: %.2f times as fast (goal >= %.1f, 0.7 x %u cores)\n",
        config.recordings, config.records, config.entries, static_cast<long long>(Bytes() >> 20),
        config.Out().c_str(), read, one, config.jobs, all, one / all, 0.7 * config.jobs,
        config.jobs);
  }
  return 0;
}
