// Opening the record window of a record of 20 million events: reading its
// series reduced to the chart's pixel columns, and (with the window's Qt)
// building and drawing the chart and the events table's first screen of rows,
// against one plain sequential read of the same file; then each zoom's read of
// the shown range again, which is to take no longer than the first reduction.
// The window should open within about a second, its table's first screen
// within 0.1 s, and hold memory bounded by the chart's width, not by the record.
//
// Last, the whole window's peak resident set from outside (/usr/bin/time):
// the main window with the recording listed, and with the record window open
// and settled (its statistics counted), which is to add at most 150 MB, and
// with a clock stepping back to stay within 300 MB in all.
//
//   preview_bench [--entries=20000000] [--columns=1200] [--clock=back] [--dir=FOLDER]
//                 [benchmark flags]
//
// The recording (one EMI_EF record, peak and average, 8 bytes an entry; with
// --clock=back a second back at every other event) is written once as
// FOLDER/preview_bench_<N>[_back].esd and kept for the next run; it is read
// once before measuring, so every case reads from the page cache.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "bench_support.hpp"
#include "export/views/record_series.hpp"
#include "family_recordings.hpp"
#include "files/file_io.hpp"
#include "recording/layout.hpp"
#include "tools/recording_builder.hpp"

#ifdef KORVAN_BENCH_CHART
#include <QApplication>

#include "app/events_model.hpp"
#include "chart/preview_chart.hpp"
#include "window_probe.hpp"
#endif

#ifndef KORVAN_BENCH_DIR
#define KORVAN_BENCH_DIR "."
#endif

namespace {

namespace fs = std::filesystem;
using korvan::bench::QuietProgress;
using korvan::bench::RatioReporter;
using korvan::bench::SequentialRead;
using korvan::bench::StatusBytes;

constexpr int kChartHeight = 600;

struct Config {
  std::uint32_t entries = 20'000'000;
  std::size_t columns = 1200;
  fs::path dir = KORVAN_BENCH_DIR;
  korvan::bench::WalkClock clock = korvan::bench::WalkClock::Forward;
  fs::path File() const {
    return dir / korvan::bench::WalkRecordingName("preview_bench", entries, clock);
  }
};

Config config;

korvan::RecordSeries ReadSeries() {
  std::error_code error;
  auto file = korvan::LocalFileSystem().OpenRead(config.File(), error);
  if (file == nullptr) {
    throw std::runtime_error("cannot open " + config.File().string() + ": " + error.message());
  }
  QuietProgress progress;
  auto series = korvan::ReadRecordSeries(*file, {korvan::bench::kWalkRecordOffset, 1, 1},
                                         config.columns, progress);
  if (series.result.status != korvan::ExportStatus::Complete ||
      series.entries() != config.entries) {
    throw std::runtime_error("the series read came up short");
  }
  return series;
}

std::size_t Points(const korvan::RecordSeries& s) {
  return s.series[0].size() + s.series[1].size();
}

void BM_SequentialRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SequentialRead(config.File()));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(config.File())));
}

void BM_ReadRecordSeries(benchmark::State& state) {
  std::size_t points = 0;
  for (auto _ : state) {
    const auto series = ReadSeries();
    points = Points(series);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t{config.entries});
  state.counters["points"] = static_cast<double>(points);
}

BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadRecordSeries)->Unit(benchmark::kMillisecond)->UseRealTime();

// The series as the window read it, once.
const korvan::RecordSeries& Whole() {
  static const korvan::RecordSeries whole = ReadSeries();
  return whole;
}

// A zoom's read as the window makes it: the entries between the shown times,
// found from the first read, read again into the chart's columns.
struct Zoom {
  const char* name;
  double part;  // of the record's time span, about its middle; 0: kZoomEvents events
};
constexpr std::uint32_t kZoomEvents = 50;
constexpr Zoom kZooms[] = {
    {"BM_ReadZoomed/half", 0.5}, {"BM_ReadZoomed/hundredth", 0.01}, {"BM_ReadZoomed/50_events", 0}};

void ReadZoomed(benchmark::State& state, double part) {
  const korvan::RecordSeries& whole = Whole();
  const double low = whole.columns.front().firstSeconds;
  const double high = whole.columns.back().lastSeconds;
  const double middle = (low + high) / 2;
  // One event a second: 50 events are 49 seconds.
  const double half = part > 0 ? (high - low) * part / 2 : (kZoomEvents - 1) / 2.0;
  std::error_code error;
  auto file = korvan::LocalFileSystem().OpenRead(config.File(), error);
  if (file == nullptr) throw std::runtime_error("cannot open " + config.File().string());
  std::uint32_t read = 0;
  for (auto _ : state) {
    QuietProgress progress;
    const korvan::EntryRange range =
        korvan::EntriesBetween(*file, {korvan::bench::kWalkRecordOffset, 1, 1}, whole,
                               middle - half, middle + half, progress);
    const auto detail = korvan::ReadRecordRange(*file, {korvan::bench::kWalkRecordOffset, 1, 1},
                                                whole, range, config.columns, progress);
    read = detail.entries();
    benchmark::DoNotOptimize(detail.series[0].data());
  }
  state.counters["events"] = static_cast<double>(read);
}

void RegisterZooms() {
  for (const Zoom& zoom : kZooms) {
    benchmark::RegisterBenchmark(zoom.name,
                                 [part = zoom.part](benchmark::State& s) { ReadZoomed(s, part); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

#ifdef KORVAN_BENCH_CHART
// What the window does to open a preview: read, build the chart, draw it once.
QImage OpenPreview() {
  const auto series = ReadSeries();
  return korvan::chart::RenderChart(std::make_unique<korvan::chart::PreviewChart>(series, 1),
                                    QSize(static_cast<int>(config.columns), kChartHeight));
}

void BM_OpenPreview(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(OpenPreview());
  state.SetItemsProcessed(state.iterations() * std::int64_t{config.entries});
}

BENCHMARK(BM_OpenPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

// The events table's first screen once the series is read: the model over the
// record made, and the text of every cell of its first 40 rows.
constexpr int kScreenRows = 40;

std::size_t FirstTableScreen(const std::shared_ptr<const korvan::RecordSeries>& whole) {
  std::error_code error;
  korvan::app::EventsModel model(korvan::LocalFileSystem().OpenRead(config.File(), error),
                                 {korvan::bench::kWalkRecordOffset, 1, 1}, whole);
  std::size_t characters = 0;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < model.columnCount(); ++column) {
      characters += static_cast<std::size_t>(
          model.data(model.index(row, column), Qt::DisplayRole).toString().size());
    }
  }
  return characters;
}

void BM_FirstTableScreen(benchmark::State& state) {
  const auto whole = std::make_shared<const korvan::RecordSeries>(Whole());
  for (auto _ : state) benchmark::DoNotOptimize(FirstTableScreen(whole));
}

BENCHMARK(BM_FirstTableScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The peak resident set growth of opening one preview, in a fresh process: the
// high-water mark is reset first (writing 5 to clear_refs), so that earlier
// peaks do not hide it.
void ReportPreviewMemory() {
#ifdef KORVAN_BENCH_CHART
  // The Qt application and its first chart cost what they cost once, whatever
  // the record: they come before the measurement.
  OpenPreview();
#endif
  korvan::bench::ResetPeakResidentSet();
  const std::int64_t before = StatusBytes("VmRSS");
#ifdef KORVAN_BENCH_CHART
  const QImage image = OpenPreview();
  const char* what = "reading, building and drawing the chart";
#else
  const auto read = ReadSeries();
  const char* what = "reading the series";
#endif
  const std::int64_t peak = StatusBytes("VmHWM");
  if (before < 0 || peak < 0) {
    std::printf("peak RSS growth: not available\n");
    return;
  }
  const auto series = ReadSeries();
  std::printf("peak RSS growth of %s, %u entries (%lld MiB of file) into %zu columns: %lld bytes\n",
              what, config.entries, static_cast<long long>(fs::file_size(config.File()) >> 20),
              config.columns, static_cast<long long>(peak - before));
  std::printf("  the series hold %zu points (%zu bytes); the entry reader's buffer is %zu bytes\n",
              Points(series), Points(series) * sizeof(korvan::SeriesPoint),
              std::size_t{8192} * korvan::kEntrySize);
}

constexpr std::string_view kMemoryProbe = "--memory_probe";

// The probe's flag of the recording's clock.
std::string ClockFlag() {
  return config.clock == korvan::bench::WalkClock::StepsBack ? "--clock=back" : "--clock=forward";
}

// Runs this program again with kMemoryProbe and waits for it.
void RunMemoryProbe() {
  const std::string probe(kMemoryProbe);
  if (!korvan::bench::RunFreshProcess({probe, probe, "--entries=" + std::to_string(config.entries),
                                       "--columns=" + std::to_string(config.columns),
                                       "--dir=" + config.dir.string(), ClockFlag()})) {
    std::printf("peak RSS growth: not available (no probe process)\n");
  }
}

#ifdef KORVAN_BENCH_CHART
constexpr std::string_view kWindowProbe = "--window_probe=";

// The peak resident set of the whole window, measured from outside: with the
// recording listed, and with its record window open and settled.
void ReportWindowMemory() {
  const auto peak = [](std::string_view probe) {
    const std::string flag = std::string(kWindowProbe) + std::string(probe);
    return korvan::bench::PeakResidentSetOfFreshProcess(
        {flag, flag, "--entries=" + std::to_string(config.entries), "--dir=" + config.dir.string(),
         ClockFlag()});
  };
  const std::int64_t listed = peak("listed");
  const std::int64_t preview = peak("preview");
  if (listed < 0 || preview < 0) {
    std::printf("the window's peak RSS: not available (no /usr/bin/time, or a probe failed)\n");
    return;
  }
  const auto mib = [](std::int64_t bytes) { return static_cast<double>(bytes) / (1 << 20); };
  const bool back = config.clock == korvan::bench::WalkClock::StepsBack;
  std::printf(
      "the window's peak RSS (/usr/bin/time), %u entries%s: listed %.0f MiB, with the record "
      "window open and settled %.0f MiB: the record window adds %.0f MiB (goal <= %s)\n",
      config.entries, back ? " on a clock stepping back" : "", mib(listed), mib(preview),
      mib(preview - listed), back ? "300 MB in all" : "150 MB");
}
#endif

// Takes this program's own flags out of argv; true for the memory probe.
bool ParseOwnFlags(int& argc, char** argv, std::string& windowProbe) {
  bool probe = false;
  korvan::bench::OwnFlags flags;
  flags.Switch("memory_probe", probe)
      .Number("entries", config.entries)
      .Number("columns", config.columns)
      .Path("dir", config.dir)
      .Value("clock", [](std::string_view clock) {
        if (clock != "back" && clock != "forward") {
          throw std::invalid_argument("--clock is back or forward");
        }
        config.clock = clock == "back" ? korvan::bench::WalkClock::StepsBack
                                       : korvan::bench::WalkClock::Forward;
      });
#ifdef KORVAN_BENCH_CHART
  flags.Text("window_probe", windowProbe);
#else
  (void)windowProbe;
#endif
  flags.TakeOwn(argc, argv);
  return probe;
}

}  // namespace

int main(int argc, char** argv) {
  std::string windowProbe;
  const bool probe = ParseOwnFlags(argc, argv, windowProbe);
#ifdef KORVAN_BENCH_CHART
  if (!windowProbe.empty()) {
    return korvan::bench::RunWindowProbe(config.File(), windowProbe == "preview"
                                                            ? korvan::bench::WindowProbe::Preview
                                                            : korvan::bench::WindowProbe::Listed);
  }
  // Drawing needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
#endif
  if (probe) {
    ReportPreviewMemory();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  korvan::bench::MakeFieldWalkRecording(config.File(), config.entries, config.clock);
  SequentialRead(config.File());  // into the page cache
  RegisterZooms();
  RatioReporter reporter(::isatty(STDOUT_FILENO) == 1 ? benchmark::ConsoleReporter::OO_Defaults
                                                      : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double first = reporter.Mean("BM_ReadRecordSeries");
  for (const Zoom& zoom : kZooms) {
    const double zoomed = reporter.Mean(zoom.name);
    if (first > 0 && zoomed > 0) {
      std::printf("%s: %.3f ms, the first reduction %.1f ms: zoomed/first = %.3f (goal <= 1)\n",
                  zoom.name, zoomed, first, zoomed / first);
    }
  }
#ifdef KORVAN_BENCH_CHART
  if (const double screen = reporter.Mean("BM_FirstTableScreen"); screen > 0) {
    std::printf(
        "the events table's first screen of %d rows: %.2f ms after the series is read "
        "(goal <= 100 ms)\n",
        kScreenRows, screen);
  }
#endif
  RunMemoryProbe();
#ifdef KORVAN_BENCH_CHART
  ReportWindowMemory();
#endif
  return 0;
}
