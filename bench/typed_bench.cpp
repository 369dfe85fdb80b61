// The workbook and the tidy CSV of one long record per sensor family, each
// against what it cannot beat: the workbook within 1.3 times a bare
// libxlsxwriter loop writing the same cells (the same formats, constant
// memory), the tidy CSV within 1.5 times cp of its own output followed by
// sync -d; and both in the same memory whatever the record's length.
//
//   typed_bench [--entries=1000000] [--dir=FOLDER] [--family=NAME] [benchmark flags]
//
// Each family's recording is written once (FOLDER/typed_bench_<family>_<N>.esd,
// kept for the next run) and read once before measuring. Per family:
//   Workbook/F     the record's workbook made and copied into a file, not synced;
//   BareXlsx/F     libxlsxwriter alone writing the same cells from values in
//                  memory into a workbook of the same folder;
//   TidySynced/F   the tidy CSV saved as the tool saves it (close after the data
//                  is on the disk);
//   CopySynced/F   cp of that file, then sync -d of the copy.
// The peak resident-set growth of each output is measured in a fresh process,
// for the record and for one a tenth of its length.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "export/event_time.hpp"
#include "export/record_series.hpp"
#include "export/save_record.hpp"
#include "export/workbook.hpp"
#include "recording/file_io.hpp"
#include "recording/layout.hpp"
#include "recording/sensor_family.hpp"
#include "tools/recording_builder.hpp"

#ifndef KORVAN_BENCH_DIR
#define KORVAN_BENCH_DIR "."
#endif

namespace {

namespace fs = std::filesystem;
using korvan::bench::QuietProgress;
using korvan::bench::StatusBytes;
using korvan::bench::WriteAll;

struct Family {
  std::string_view name;
  std::int8_t mode;
  std::uint16_t upper, lower;  // level counts: the decibel scale
};

// One mode per family of value columns: ESD level, ESD raw, EMI field strength,
// EMI power density, RF.
constexpr Family kFamilies[] = {
    {"ESD_CDM", 0, 3000, 2000}, {"ESD_RAW", 3, 12000, 10000}, {"EMI_EF", 7, 1500, 1000},
    {"EMI_PD", 8, 1500, 1000},  {"RF", 10, 2000, 1900},
};

struct Config {
  std::uint32_t entries = 1'000'000;
  fs::path dir = KORVAN_BENCH_DIR;
  std::string family;  // empty: every family
  fs::path Recording(const Family& f, std::uint32_t n) const {
    return dir / ("typed_bench_" + std::string(f.name) + "_" + std::to_string(n) + ".esd");
  }
  fs::path Output(const Family& f, std::string_view what) const {
    return dir / ("typed_bench_" + std::string(f.name) + std::string(what));
  }
};

Config config;

constexpr korvan::ListedRecord kRecord{korvan::kBlockSize, 1, 1};

// Block 0, then one record at 512 dated 14/03/2025 with `entries` events:
// readings spread over the scale's range and beyond, one second per event.
void MakeRecording(const Family& f, std::uint32_t entries) {
  const auto size = static_cast<std::uintmax_t>(korvan::kBlockSize + korvan::kEntryOffset) +
                    std::uintmax_t{entries} * korvan::kEntrySize;
  korvan::bench::WriteOnce(config.Recording(f, entries), size, [&](int fd) {
    WriteAll(fd, std::vector<std::uint8_t>(korvan::kBlockSize, 0));
    korvan::build::Record r(f.mode);
    r.Levels(f.upper, f.lower).Distance(30.0F).Options(0).EventCount(entries);
    r.Date(0x14, 0x03, 0x45);
    r.Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260});
    auto header = r.Bytes();
    header.resize(korvan::kEntryOffset);
    WriteAll(fd, header);

    std::mt19937 rng(static_cast<std::uint32_t>(f.mode + 1000));
    std::uniform_int_distribution<int> reading(f.lower - 500, f.upper + 500);
    const auto bcd = [](std::uint32_t v) {
      return static_cast<std::uint8_t>((v / 10) * 16 + v % 10);
    };
    std::vector<std::uint8_t> chunk;
    for (std::uint32_t i = 0; i < entries;) {
      chunk.clear();
      for (std::uint32_t n = 0; n < 65536 && i < entries; ++n, ++i) {
        const auto peak = static_cast<std::uint16_t>(reading(rng));
        const auto average = static_cast<std::uint16_t>(peak - 100);
        const std::uint32_t t = i % 86400;
        chunk.insert(
            chunk.end(),
            {static_cast<std::uint8_t>(peak), static_cast<std::uint8_t>(peak >> 8), bcd(t % 60),
             bcd(t / 60 % 60), bcd(t / 3600), static_cast<std::uint8_t>(average), 0,
             static_cast<std::uint8_t>(average >> 8)});
      }
      WriteAll(fd, chunk);
    }
  });
}

std::unique_ptr<korvan::InputFile> OpenRecording(const Family& f, std::uint32_t entries) {
  MakeRecording(f, entries);
  korvan::bench::SequentialRead(config.Recording(f, entries));
  std::error_code error;
  auto in = korvan::LocalFileSystem().OpenRead(config.Recording(f, entries), error);
  if (in == nullptr) throw std::runtime_error("cannot open: " + error.message());
  return in;
}

// A file written and closed without waiting for the disk, as libxlsxwriter
// leaves its own.
class UnsyncedOutput final : public korvan::OutputFile {
 public:
  explicit UnsyncedOutput(const fs::path& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("cannot create " + path.string());
  }
  ~UnsyncedOutput() override { Close(); }
  bool Write(std::span<const char> data) override {
    WriteAll(fd_, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    return true;
  }
  bool Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return true;
  }

 private:
  int fd_;
};

void Check(const korvan::ExportResult& result) {
  if (result.status != korvan::ExportStatus::Complete) throw std::runtime_error("export failed");
}

void Remove(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

void MakeWorkbook(korvan::InputFile& in, const Family& f) {
  UnsyncedOutput out(config.Output(f, ".xlsx"));
  QuietProgress progress;
  Check(korvan::WriteRecord(in, kRecord, out, korvan::SaveFormat::Workbook, progress));
}

void SaveTidy(korvan::InputFile& in, const Family& f) {
  QuietProgress progress;
  Check(korvan::SaveRecord(korvan::LocalFileSystem(), in, kRecord, config.Output(f, ".csv"),
                           korvan::SaveFormat::Tidy, progress));
}

void BM_Workbook(benchmark::State& state, const Family& f) {
  auto in = OpenRecording(f, config.entries);
  for (auto _ : state) MakeWorkbook(*in, f);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * config.entries);
}

// The cells of the record's rows, as the workbook holds them, in memory.
struct Cells {
  std::size_t count = 0;
  korvan::Notation notation = korvan::Notation::Fixed;
  std::vector<double> times;
  std::array<std::vector<korvan::ColumnValue>, 2> values;
  std::vector<std::string> titles;
};

Cells ReadCells(korvan::InputFile& in) {
  korvan::NoProgress quiet;
  const korvan::RecordSeries series = korvan::ReadRecordSeries(in, kRecord, 0, quiet);
  Cells cells;
  cells.count = series.count;
  std::array<std::uint8_t, korvan::kHeaderSize> header{};
  in.ReadAt(kRecord.offset, header);
  korvan::RecordSettings settings;
  settings.SensorMode = static_cast<std::int8_t>(header[korvan::header::kSensorMode]);
  settings.Options = header[korvan::header::kOptions];
  cells.notation = korvan::ValueColumnsOf(settings)->notation;
  constexpr std::int64_t kStartDay = 45730;  // 2025-03-14 in spreadsheet days
  for (const auto& point : series.series[0]) {
    const auto seconds = static_cast<std::int64_t>(point.seconds);
    cells.times.push_back(korvan::SpreadsheetDays(kStartDay + seconds / 86400, seconds % 86400));
  }
  for (std::size_t s = 0; s < series.count; ++s) {
    for (const auto& point : series.series[s]) cells.values[s].push_back(point.value);
    const char* name = series.count == 1 ? "Value" : s == 0 ? "Peak" : "Average";
    cells.titles.push_back(std::string(name) + " (" + series.unit + ")");
    cells.titles.push_back(std::string(name) + " state");
  }
  return cells;
}

// libxlsxwriter alone: the same sheet, titles, formats and cells.
void WriteBare(const Cells& cells, const fs::path& file) {
  static constexpr const char* kFormats[] = {"0", "0.000", "0.000E+00"};
  static constexpr const char* kStates[] = {nullptr, "overflow", "infinite", "none"};
  const std::string tmpdir = fs::temp_directory_path().string();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(tmpdir.c_str());
  options.use_zip64 = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "00001 MODE");
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  lxw_format* event = workbook_add_format(book);
  format_set_num_format(event, "0");
  lxw_format* time = workbook_add_format(book);
  format_set_num_format(time, "yyyy-mm-dd hh:mm:ss");
  lxw_format* value = workbook_add_format(book);
  format_set_num_format(value, kFormats[static_cast<int>(cells.notation)]);
  lxw_format* overflow = workbook_add_format(book);
  format_set_num_format(overflow, kFormats[static_cast<int>(cells.notation)]);
  format_set_bg_color(overflow, 0xFFC7CE);
  lxw_format* overflowState = workbook_add_format(book);
  format_set_bg_color(overflowState, 0xFFC7CE);

  worksheet_write_string(sheet, 0, 0, "The record's summary line", nullptr);
  worksheet_write_string(sheet, 1, 0, "Event", bold);
  worksheet_write_string(sheet, 1, 1, "Time", bold);
  for (std::size_t c = 0; c < cells.titles.size(); ++c) {
    worksheet_write_string(sheet, 1, static_cast<lxw_col_t>(2 + c), cells.titles[c].c_str(), bold);
  }
  worksheet_freeze_panes(sheet, 2, 0);
  worksheet_set_column(sheet, 0, 0, 11, nullptr);
  worksheet_set_column(sheet, 1, 1, 20, nullptr);
  for (std::size_t i = 0; i < cells.times.size(); ++i) {
    const auto row = static_cast<lxw_row_t>(2 + i);
    worksheet_write_number(sheet, row, 0, static_cast<double>(i + 1), event);
    worksheet_write_number(sheet, row, 1, cells.times[i], time);
    for (std::size_t s = 0; s < cells.count; ++s) {
      const korvan::ColumnValue& v = cells.values[s][i];
      const auto col = static_cast<lxw_col_t>(2 + 2 * s);
      switch (v.state) {
        case korvan::ColumnValue::State::Number:
          worksheet_write_number(sheet, row, col, v.value, value);
          break;
        case korvan::ColumnValue::State::Overflow:
          worksheet_write_number(sheet, row, col, v.value, overflow);
          worksheet_write_string(sheet, row, col + 1, "overflow", overflowState);
          break;
        default:
          worksheet_write_string(sheet, row, col + 1, kStates[static_cast<int>(v.state)], nullptr);
          break;
      }
    }
  }
  if (workbook_close(book) != LXW_NO_ERROR) throw std::runtime_error("workbook_close failed");
}

void BM_BareXlsx(benchmark::State& state, const Family& f) {
  auto in = OpenRecording(f, config.entries);
  const Cells cells = ReadCells(*in);
  for (auto _ : state) WriteBare(cells, config.Output(f, "_bare.xlsx"));
}

void BM_TidySynced(benchmark::State& state, const Family& f) {
  auto in = OpenRecording(f, config.entries);
  for (auto _ : state) {
    state.PauseTiming();
    Remove(config.Output(f, ".csv"));  // no backup to make: the file is written afresh
    state.ResumeTiming();
    SaveTidy(*in, f);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * config.entries);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(config.Output(f, ".csv"))));
}

void BM_CopySynced(benchmark::State& state, const Family& f) {
  if (!fs::exists(config.Output(f, ".csv"))) {
    auto in = OpenRecording(f, config.entries);
    SaveTidy(*in, f);
  }
  const std::string from = config.Output(f, ".csv").string();
  const std::string to = config.Output(f, "_copy.csv").string();
  for (auto _ : state) {
    state.PauseTiming();
    Remove(to);
    state.ResumeTiming();
    if (!korvan::bench::RunProgram({"cp", from, to}) ||
        !korvan::bench::RunProgram({"sync", "-d", to})) {
      throw std::runtime_error("cp or sync failed");
    }
  }
}

// The peak resident-set growth of one output of a record in a fresh process:
// memory freed by earlier runs and kept by malloc would hide it.
void ReportMemory(const Family& f, std::string_view what, std::uint32_t entries) {
  auto in = OpenRecording(f, entries);
  korvan::bench::ResetPeakResidentSet();
  const std::int64_t before = StatusBytes("VmRSS");
  if (what == "workbook") {
    MakeWorkbook(*in, f);
  } else {
    SaveTidy(*in, f);
  }
  const std::int64_t peak = StatusBytes("VmHWM");
  if (before < 0 || peak < 0) {
    std::printf("%s %s: peak RSS growth: not available\n", f.name.data(), what.data());
    return;
  }
  std::printf("%-8s %-8s %8u events: peak RSS growth %6.1f MiB\n", f.name.data(), what.data(),
              entries, static_cast<double>(peak - before) / (1 << 20));
}

constexpr std::string_view kMemoryProbe = "--memory_probe=";

void RunMemoryProbes(const Family& f) {
  for (const char* what : {"workbook", "tidy"}) {
    for (const std::uint32_t entries : {config.entries / 10, config.entries}) {
      const std::string probe = std::string(kMemoryProbe) + std::string(f.name) + "/" + what;
      if (!korvan::bench::RunFreshProcess({probe, probe, "--entries=" + std::to_string(entries),
                                           "--dir=" + config.dir.string()})) {
        std::printf("%s: peak RSS growth: not available (no probe process)\n", f.name.data());
      }
    }
  }
}

struct Probe {
  const Family* family = nullptr;
  std::string what;
};

// Takes the bench's own flags out of argv; returns a memory probe's family.
Probe ParseOwnFlags(int& argc, char** argv) {
  Probe probe;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with(kMemoryProbe)) {
      const std::string rest = arg.substr(kMemoryProbe.size());
      const auto slash = rest.find('/');
      for (const auto& f : kFamilies) {
        if (rest.substr(0, slash) == f.name) probe.family = &f;
      }
      probe.what = rest.substr(slash + 1);
    } else if (arg.starts_with("--entries=")) {
      config.entries = static_cast<std::uint32_t>(std::stoul(arg.substr(10)));
    } else if (arg.starts_with("--dir=")) {
      config.dir = arg.substr(6);
    } else if (arg.starts_with("--family=")) {
      config.family = arg.substr(9);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return probe;
}

std::string Name(std::string_view what, const Family& f) {
  return std::string(what) + "/" + std::string(f.name);
}

}  // namespace

int main(int argc, char** argv) {
  if (const Probe probe = ParseOwnFlags(argc, argv); probe.family != nullptr) {
    ReportMemory(*probe.family, probe.what, config.entries);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  for (const auto& f : kFamilies) {
    const auto add = [&](std::string_view what, void (*bench)(benchmark::State&, const Family&)) {
      benchmark::RegisterBenchmark(Name(what, f).c_str(), bench, f)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(3);
    };
    add("Workbook", BM_Workbook);
    add("BareXlsx", BM_BareXlsx);
    add("TidySynced", BM_TidySynced);
    add("CopySynced", BM_CopySynced);
  }
  korvan::bench::RatioReporter reporter(::isatty(STDOUT_FILENO) == 1
                                            ? benchmark::ConsoleReporter::OO_Defaults
                                            : benchmark::ConsoleReporter::OO_Tabular);
  for (const auto& f : kFamilies) {
    if (!config.family.empty() && config.family != f.name) continue;
    // One family at a time, its files gone and written back before the next.
    benchmark::RunSpecifiedBenchmarks(&reporter, "/" + std::string(f.name) + "/");
    RunMemoryProbes(f);
    for (const char* what : {".xlsx", "_bare.xlsx", ".csv", "_copy.csv"}) {
      Remove(config.Output(f, what));
    }
    ::sync();
  }
  benchmark::Shutdown();

  for (const auto& f : kFamilies) {
    const double workbook = reporter.Mean(Name("Workbook", f));
    const double bare = reporter.Mean(Name("BareXlsx", f));
    const double tidy = reporter.Mean(Name("TidySynced", f));
    const double copied = reporter.Mean(Name("CopySynced", f));
    if (workbook <= 0 || bare <= 0) continue;
    std::printf(
        "%-8s %u events: workbook %.0f ms, bare libxlsxwriter %.0f ms, ratio %.2f (goal "
        "<= 1.3); tidy %.0f ms, cp + sync -d %.0f ms, ratio %.2f (goal <= 1.5)\n",
        f.name.data(), config.entries, workbook, bare, workbook / bare, tidy, copied,
        copied > 0 ? tidy / copied : 0.0);
  }
  return 0;
}
