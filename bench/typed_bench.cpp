// The workbook and the tidy CSV of one long record per sensor family, each
// against a floor outside the project's code, in the same run: the workbook
// within 1.3 times a bare libxlsxwriter loop writing the same cells, the tidy
// CSV within 1.5 times cp of its own output followed by sync -d; and both in
// the same memory whatever the record's length.
//
//   typed_bench [--entries=1000000] [--dir=FOLDER] [--family=NAME] [benchmark flags]
//
// Each family's recording is written once (FOLDER/typed_bench_<family>_<N>.esd,
// kept for the next run) and read once before measuring. Per family:
//   Workbook/F     the record's workbook made and copied into a file, not synced;
//   SameCells/F    the floor: libxlsxwriter alone writing, from values in
//                  memory, the cells of the workbook's record sheet and nothing
//                  else: the summary line, the titles, the events, times and
//                  values with their formats, a state only where the workbook
//                  writes one (these records' clocks run forward, so no Time
//                  state or Note), the same column widths and frozen titles;
//                  not the chart, the Statistics sheet nor the page setup,
//                  which are the workbook's own work;
//   TidySynced/F   the tidy CSV saved as the tool saves it (close after the data
//                  is on the disk);
//   CopySynced/F   cp of that file, then sync -d of the copy.
// The peak resident-set growth of each output is measured in a fresh process,
// for the record and for one a tenth of its length.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "export/formats/workbook/spreadsheet_days.hpp"
#include "export/formats/workbook/workbook.hpp"
#include "export/save/save_record.hpp"
#include "export/views/record_series.hpp"
#include "export/walk/event_time.hpp"
#include "family_recordings.hpp"
#include "files/file_io.hpp"
#include "recording/display_text.hpp"
#include "recording/header_decoder.hpp"
#include "recording/layout.hpp"
#include "recording/sensor_family.hpp"

#ifndef KORVAN_BENCH_DIR
#define KORVAN_BENCH_DIR "."
#endif

namespace {

namespace fs = std::filesystem;
using korvan::bench::BenchName;
using korvan::bench::Family;
using korvan::bench::kFamilies;
using korvan::bench::QuietProgress;
using korvan::bench::StatusBytes;
using korvan::bench::UnsyncedOutput;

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

std::unique_ptr<korvan::InputFile> OpenRecording(const Family& f, std::uint32_t entries) {
  korvan::bench::MakeFamilyRecording(config.Recording(f, entries), f, entries);
  return korvan::bench::OpenCached(config.Recording(f, entries));
}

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
  Check(korvan::WriteRecord(in, kRecord, out, korvan::FormatOf(korvan::SaveFormat::Workbook),
                            progress));
}

void SaveTidy(korvan::InputFile& in, const Family& f) {
  QuietProgress progress;
  Check(korvan::SaveRecord(korvan::LocalFileSystem(), in, kRecord, config.Output(f, ".csv"),
                           korvan::FormatOf(korvan::SaveFormat::Tidy), progress));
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
  std::string summary;  // the record's list line, as the sheet's first row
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
  cells.summary = korvan::DisplayUtf8(korvan::ListText(korvan::DecodeHeader(header, 0).line));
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

// The floor: libxlsxwriter alone, the same cells as the workbook's record
// sheet (see SameCells above).
void WriteSameCells(const Cells& cells, const fs::path& file) {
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
  // One format object for the one format: libxlsxwriter remembers the index of
  // the first object of a format only, and looks a second one up in its table
  // at every cell.
  lxw_format* value = event;
  if (cells.notation != korvan::Notation::Integer) {
    value = workbook_add_format(book);
    format_set_num_format(value, kFormats[static_cast<int>(cells.notation)]);
  }
  lxw_format* overflow = workbook_add_format(book);
  format_set_num_format(overflow, kFormats[static_cast<int>(cells.notation)]);
  format_set_bg_color(overflow, 0xFFC7CE);
  lxw_format* overflowState = workbook_add_format(book);
  format_set_bg_color(overflowState, 0xFFC7CE);

  worksheet_write_string(sheet, 0, 0, cells.summary.c_str(), nullptr);
  worksheet_write_string(sheet, 1, 0, "Event", bold);
  worksheet_write_string(sheet, 1, 1, "Time", bold);
  for (std::size_t c = 0; c < cells.titles.size(); ++c) {
    const auto col = static_cast<lxw_col_t>(2 + c);
    worksheet_write_string(sheet, 1, col, cells.titles[c].c_str(), bold);
    worksheet_set_column(sheet, col, col, c % 2 == 0 ? 16 : 13, nullptr);
  }
  const auto timeState = static_cast<lxw_col_t>(2 + cells.titles.size());
  worksheet_write_string(sheet, 1, timeState, "Time state", bold);
  worksheet_write_string(sheet, 1, timeState + 1, "Note", bold);
  worksheet_freeze_panes(sheet, 2, 0);
  worksheet_set_column(sheet, 0, 0, 11, nullptr);
  worksheet_set_column(sheet, 1, 1, 20, nullptr);
  worksheet_set_column(sheet, timeState, timeState, 18, nullptr);
  worksheet_set_column(sheet, timeState + 1, timeState + 1, 26, nullptr);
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

void BM_SameCells(benchmark::State& state, const Family& f) {
  auto in = OpenRecording(f, config.entries);
  const Cells cells = ReadCells(*in);
  for (auto _ : state) WriteSameCells(cells, config.Output(f, "_cells.xlsx"));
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
    Remove(config.Output(f, ".csv"));  // no backup left behind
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
  korvan::bench::OwnFlags()
      .Value("memory_probe",
             [&probe](std::string_view rest) {
               const auto slash = rest.find('/');
               for (const auto& f : kFamilies) {
                 if (rest.substr(0, slash) == f.name) probe.family = &f;
               }
               probe.what = rest.substr(slash + 1);
             })
      .Number("entries", config.entries)
      .Path("dir", config.dir)
      .Text("family", config.family)
      .TakeOwn(argc, argv);
  return probe;
}

}  // namespace

int main(int argc, char** argv) {
  if (const Probe probe = ParseOwnFlags(argc, argv); probe.family != nullptr) {
    ReportMemory(*probe.family, probe.what, config.entries);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  korvan::bench::RegisterForEveryFamily({{"Workbook", BM_Workbook},
                                         {"SameCells", BM_SameCells},
                                         {"TidySynced", BM_TidySynced},
                                         {"CopySynced", BM_CopySynced}});
  korvan::bench::RatioReporter reporter(::isatty(STDOUT_FILENO) == 1
                                            ? benchmark::ConsoleReporter::OO_Defaults
                                            : benchmark::ConsoleReporter::OO_Tabular);
  korvan::bench::RunFamilyByFamily(reporter, config.family, [](const Family& f) {
    RunMemoryProbes(f);
    for (const char* what : {".xlsx", "_cells.xlsx", ".csv", "_copy.csv"}) {
      Remove(config.Output(f, what));
    }
  });
  benchmark::Shutdown();

  for (const auto& f : kFamilies) {
    const double workbook = reporter.Mean(BenchName("Workbook", f));
    const double cells = reporter.Mean(BenchName("SameCells", f));
    const double tidy = reporter.Mean(BenchName("TidySynced", f));
    const double copied = reporter.Mean(BenchName("CopySynced", f));
    if (workbook > 0 && cells > 0) {
      std::printf(
          "%-8s %u events: workbook %.0f ms, libxlsxwriter writing the same cells %.0f ms, "
          "ratio %.2f (goal <= 1.3)\n",
          f.name.data(), config.entries, workbook, cells, workbook / cells);
    }
    if (tidy > 0 && copied > 0) {
      std::printf(
          "%-8s %u events: tidy CSV %.0f ms, cp + sync -d %.0f ms, ratio %.2f (goal <= 1.5)\n",
          f.name.data(), config.entries, tidy, copied, tidy / copied);
    }
  }
  return 0;
}
