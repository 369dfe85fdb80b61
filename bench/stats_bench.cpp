// The statistics of a record of 20 million events against the walk alone (a
// consumer that takes each entry's values and time stamp and nothing more)
// and against one plain sequential read of the same file: the statistics
// should cost at most 1.5 times the walk, and hold memory bounded by the
// readings' tables, not by the record, nor by the days its clock passes:
// korvan-convert stats of it within 300 MB (/usr/bin/time), dd beside it.
//
//   stats_bench [--entries=20000000] [--clock=back] [--dir=FOLDER] [benchmark flags]
//
// The recording (one EMI_EF record, peak and average, 8 bytes an entry, an
// event a second across many midnights, or with --clock=back a second back
// at every other event, a midnight passed at each) is written once as
// FOLDER/stats_bench_<N>[_back].esd and kept for the next run; it is read
// once before measuring, so every case reads from the page cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "export/statistics/record_statistics.hpp"
#include "export/walk/record_walk.hpp"
#include "family_recordings.hpp"
#include "files/file_io.hpp"
#include "recording/layout.hpp"
#include "tools/recording_builder.hpp"

#ifndef KORVAN_BENCH_DIR
#define KORVAN_BENCH_DIR "."
#endif

namespace {

namespace fs = std::filesystem;
using korvan::bench::QuietProgress;
using korvan::bench::SequentialRead;
using korvan::bench::StatusBytes;

struct Config {
  std::uint32_t entries = 20'000'000;
  fs::path dir = KORVAN_BENCH_DIR;
  korvan::bench::WalkClock clock = korvan::bench::WalkClock::Forward;
  fs::path File() const {
    return dir / korvan::bench::WalkRecordingName("stats_bench", entries, clock);
  }
};

Config config;

std::unique_ptr<korvan::InputFile> Open() {
  std::error_code error;
  auto file = korvan::LocalFileSystem().OpenRead(config.File(), error);
  if (file == nullptr) {
    throw std::runtime_error("cannot open " + config.File().string() + ": " + error.message());
  }
  return file;
}

constexpr korvan::ListedRecord kRecord{korvan::bench::kWalkRecordOffset, 1, 1};

// The walk alone: each entry's values (looked up by reading, as every
// consumer has them) and its hour byte, summed so that nothing is left out.
struct Touch {
  double sum = 0;
  std::uint64_t hours = 0;
  bool Begin(const korvan::WalkedRecord&) { return true; }
  bool Take(const korvan::WalkEntry& e) {
    sum += e.Value(0).value + e.Value(1).value;
    hours += e.hours();
    return true;
  }
  bool End() { return true; }
  std::error_code OutputError() const { return {}; }
};

korvan::StatisticsOptions Options() {
  korvan::StatisticsOptions options;
  options.thresholds = {{120, "dB\xC2\xB5V/m"}, {135, "dB\xC2\xB5V/m"}};
  return options;
}

korvan::RecordStatistics Statistics() {
  const auto file = Open();
  QuietProgress progress;
  auto stats = korvan::StatisticsOf(*file, kRecord, Options(), progress);
  if (stats.result.status != korvan::ExportStatus::Complete || stats.events != config.entries) {
    throw std::runtime_error("the statistics came up short");
  }
  return stats;
}

void BM_SequentialRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SequentialRead(config.File()));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(config.File())));
}

void BM_WalkAlone(benchmark::State& state) {
  for (auto _ : state) {
    const auto file = Open();
    QuietProgress progress;
    Touch touch;
    const auto result = korvan::WalkRecord(*file, kRecord, progress, touch);
    if (result.entriesDone != config.entries) throw std::runtime_error("the walk came up short");
    benchmark::DoNotOptimize(touch.sum);
    benchmark::DoNotOptimize(touch.hours);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t{config.entries});
}

void BM_Statistics(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Statistics());
  state.SetItemsProcessed(state.iterations() * std::int64_t{config.entries});
}

BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WalkAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peak resident set growth of one record's statistics, in a fresh process.
void ReportMemory() {
  korvan::bench::ResetPeakResidentSet();
  const std::int64_t before = StatusBytes("VmRSS");
  const auto stats = Statistics();
  const std::int64_t peak = StatusBytes("VmHWM");
  if (before < 0 || peak < 0) {
    std::printf("peak RSS growth: not available\n");
    return;
  }
  std::printf(
      "peak RSS growth of the statistics of %u entries (%lld MiB of file, %zu days): %lld bytes\n",
      config.entries, static_cast<long long>(fs::file_size(config.File()) >> 20), stats.days.size(),
      static_cast<long long>(peak - before));
}

constexpr std::string_view kMemoryProbe = "--memory_probe";

// The peak resident set of korvan-convert stats of the record in each format,
// and of dd reading the file beside it, as /usr/bin/time gives them.
void ReportCommandMemory() {
  const auto mib = [](std::int64_t bytes) { return static_cast<double>(bytes) / (1 << 20); };
  const std::int64_t dd = korvan::bench::PeakResidentSetOfRun(
      {"/bin/dd", "if=" + config.File().string(), "of=/dev/null", "bs=1M", "status=none"});
  for (const char* format : {"text", "csv", "json"}) {
    const std::int64_t peak =
        korvan::bench::PeakResidentSetOfRun({KORVAN_CONVERT, "stats", config.File().string(), "-t",
                                             "120dBuV/m", "-t", "135dBuV/m", "-f", format},
                                            true);
    if (peak < 0 || dd < 0) {
      std::printf("korvan-convert stats' peak RSS: not available (no /usr/bin/time)\n");
      return;
    }
    std::printf(
        "korvan-convert stats -f %s, %u entries%s: peak RSS %.1f MiB (dd bs=1M of the file "
        "%.1f MiB; goal <= 300 MB)\n",
        format, config.entries,
        config.clock == korvan::bench::WalkClock::StepsBack ? " on a clock stepping back" : "",
        mib(peak), mib(dd));
  }
}

// The probe's flag of the recording's clock.
std::string ClockFlag() {
  return config.clock == korvan::bench::WalkClock::StepsBack ? "--clock=back" : "--clock=forward";
}

bool ParseOwnFlags(int& argc, char** argv) {
  bool probe = false;
  korvan::bench::OwnFlags()
      .Switch("memory_probe", probe)
      .Number("entries", config.entries)
      .Path("dir", config.dir)
      .Value("clock",
             [](std::string_view clock) {
               if (clock != "back" && clock != "forward") {
                 throw std::invalid_argument("--clock is back or forward");
               }
               config.clock = clock == "back" ? korvan::bench::WalkClock::StepsBack
                                              : korvan::bench::WalkClock::Forward;
             })
      .TakeOwn(argc, argv);
  return probe;
}

}  // namespace

int main(int argc, char** argv) {
  if (ParseOwnFlags(argc, argv)) {
    ReportMemory();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  korvan::bench::MakeFieldWalkRecording(config.File(), config.entries, config.clock);
  SequentialRead(config.File());  // into the page cache
  korvan::bench::RatioReporter reporter(::isatty(STDOUT_FILENO) == 1
                                            ? benchmark::ConsoleReporter::OO_Defaults
                                            : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double read = reporter.Mean("BM_SequentialRead");
  const double walk = reporter.Mean("BM_WalkAlone");
  const double stats = reporter.Mean("BM_Statistics");
  if (walk > 0 && stats > 0) {
    std::printf(
        "%u events: read %.0f ms, walk alone %.0f ms, statistics %.0f ms: statistics/walk = %.2f "
        "(goal <= 1.5), statistics/read = %.2f\n",
        config.entries, read, walk, stats, stats / walk, read > 0 ? stats / read : 0.0);
  }
  const std::string probe(kMemoryProbe);
  if (!korvan::bench::RunFreshProcess({probe, probe, "--entries=" + std::to_string(config.entries),
                                       "--dir=" + config.dir.string(), ClockFlag()})) {
    std::printf("peak RSS growth: not available (no probe process)\n");
  }
  ReportCommandMemory();
  return 0;
}
