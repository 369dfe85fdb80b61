// The export of one long record per sensor family against copying its own CSV
// with cp, side by side: the export should cost at most 1.25 times the copy,
// and hold the same memory whatever the record's size.
//
//   export_bench [--entries=20000000] [--dir=FOLDER] [--family=NAME] [benchmark flags]
//
// Each family's recording is written once (FOLDER/export_bench_<family>_<N>.esd,
// kept for the next run) and read once before measuring. Two pairs per family:
//   Export/F      the CSV written to a file and closed without waiting for the
//                 disk, against Copy/F: cp of that CSV to a new file;
//   SaveSynced/F  the save as the tool does it (backup check, create, export,
//                 close after the data is on the disk), against CopySynced/F:
//                 cp, then the copy's data written to the disk.
// Each family's CSVs are removed after its runs; the recordings stay.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/save/save_record.hpp"
#include "family_recordings.hpp"
#include "files/file_io.hpp"
#include "recording/layout.hpp"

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
  std::uint32_t entries = 20'000'000;
  fs::path dir = KORVAN_BENCH_DIR;
  std::string family;  // empty: every family
  fs::path Recording(const Family& f) const {
    return dir / ("export_bench_" + std::string(f.name) + "_" + std::to_string(entries) + ".esd");
  }
  fs::path Csv(const Family& f) const {
    return dir / ("export_bench_" + std::string(f.name) + ".csv");
  }
  fs::path Copy(const Family& f) const {
    return dir / ("export_bench_" + std::string(f.name) + "_copy.csv");
  }
};

Config config;

constexpr korvan::ListedRecord kRecord{korvan::kBlockSize, 1, 1};

void Check(const korvan::ExportResult& result) {
  if (result.status != korvan::ExportStatus::Complete) throw std::runtime_error("export failed");
}

// The family's recording, written when not there yet and read into the page cache.
std::unique_ptr<korvan::InputFile> OpenRecording(const Family& f) {
  korvan::bench::MakeFamilyRecording(config.Recording(f), f, config.entries);
  return korvan::bench::OpenCached(config.Recording(f));
}

// The family's CSV written and closed without waiting for the disk.
void ExportUnsynced(korvan::InputFile& in, const Family& f) {
  UnsyncedOutput out(config.Csv(f));
  QuietProgress progress;
  Check(korvan::WriteFixedCsv(in, kRecord, out, progress));
}

void SyncFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 || ::fdatasync(fd) != 0) throw std::runtime_error("cannot sync " + path.string());
  ::close(fd);
}

void Remove(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

void BM_Export(benchmark::State& state, const Family& f) {
  auto in = OpenRecording(f);
  for (auto _ : state) {
    ExportUnsynced(*in, f);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * config.entries);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(config.Csv(f))));
}

// The CSV that the copies copy, when the export has not run before them.
void EnsureCsv(const Family& f) {
  if (fs::exists(config.Csv(f))) return;
  auto in = OpenRecording(f);
  ExportUnsynced(*in, f);
}

void BM_Copy(benchmark::State& state, const Family& f) {
  EnsureCsv(f);
  for (auto _ : state) {
    if (!korvan::bench::RunProgram({"cp", config.Csv(f).string(), config.Copy(f).string()})) {
      throw std::runtime_error("cp failed");
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(config.Csv(f))));
}

void BM_SaveSynced(benchmark::State& state, const Family& f) {
  auto in = OpenRecording(f);
  for (auto _ : state) {
    state.PauseTiming();
    Remove(config.Csv(f));  // no backup to make: the CSV is written afresh
    state.ResumeTiming();
    QuietProgress progress;
    Check(korvan::SaveRecord(korvan::LocalFileSystem(), *in, kRecord, config.Csv(f),
                             korvan::FormatOf(korvan::SaveFormat::Csv), progress));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * config.entries);
}

void BM_CopySynced(benchmark::State& state, const Family& f) {
  EnsureCsv(f);
  for (auto _ : state) {
    state.PauseTiming();
    Remove(config.Copy(f));
    state.ResumeTiming();
    if (!korvan::bench::RunProgram({"cp", config.Csv(f).string(), config.Copy(f).string()})) {
      throw std::runtime_error("cp failed");
    }
    SyncFile(config.Copy(f));
  }
}

// The peak resident set growth of one export in a fresh process: memory freed
// by earlier runs and kept by malloc would hide it.
void ReportExportMemory(const Family& f) {
  auto in = OpenRecording(f);
  korvan::bench::ResetPeakResidentSet();
  const std::int64_t before = StatusBytes("VmRSS");
  ExportUnsynced(*in, f);
  const std::int64_t peak = StatusBytes("VmHWM");
  if (before < 0 || peak < 0) {
    std::printf("%s: peak RSS growth during the export: not available\n", f.name.data());
    return;
  }
  std::printf("%s: peak RSS growth during the export of %u events: %lld bytes\n", f.name.data(),
              config.entries, static_cast<long long>(peak - before));
}

constexpr std::string_view kMemoryProbe = "--memory_probe=";

void RunMemoryProbe(const Family& f) {
  const std::string probe = std::string(kMemoryProbe) + std::string(f.name);
  if (!korvan::bench::RunFreshProcess({probe, probe, "--entries=" + std::to_string(config.entries),
                                       "--dir=" + config.dir.string()})) {
    std::printf("%s: peak RSS growth: not available (no probe process)\n", f.name.data());
  }
}

// Takes the bench's own flags out of argv; returns the family of a memory probe run.
const Family* ParseOwnFlags(int& argc, char** argv) {
  const Family* probe = nullptr;
  korvan::bench::OwnFlags()
      .Value("memory_probe",
             [&probe](std::string_view name) {
               for (const auto& f : kFamilies) {
                 if (name == f.name) probe = &f;
               }
             })
      .Number("entries", config.entries)
      .Path("dir", config.dir)
      .Text("family", config.family)
      .TakeOwn(argc, argv);
  return probe;
}

}  // namespace

int main(int argc, char** argv) {
  if (const Family* probe = ParseOwnFlags(argc, argv)) {
    ReportExportMemory(*probe);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  korvan::bench::RegisterForEveryFamily({{"Export", BM_Export},
                                         {"Copy", BM_Copy},
                                         {"SaveSynced", BM_SaveSynced},
                                         {"CopySynced", BM_CopySynced}});
  korvan::bench::RatioReporter reporter(::isatty(STDOUT_FILENO) == 1
                                            ? benchmark::ConsoleReporter::OO_Defaults
                                            : benchmark::ConsoleReporter::OO_Tabular);
  korvan::bench::RunFamilyByFamily(reporter, config.family, [](const Family& f) {
    RunMemoryProbe(f);
    Remove(config.Csv(f));
    Remove(config.Copy(f));
  });
  benchmark::Shutdown();

  for (const auto& f : kFamilies) {
    const double exported = reporter.Mean(BenchName("Export", f));
    const double copied = reporter.Mean(BenchName("Copy", f));
    const double saved = reporter.Mean(BenchName("SaveSynced", f));
    const double copiedSynced = reporter.Mean(BenchName("CopySynced", f));
    if (exported <= 0 || copied <= 0) continue;
    std::printf("%-8s %u events: export %.0f ms, cp %.0f ms, export/cp = %.2f (goal <= 1.25)",
                f.name.data(), config.entries, exported, copied, exported / copied);
    if (saved > 0 && copiedSynced > 0) {
      std::printf("; synced: save %.0f ms, cp+sync %.0f ms, ratio %.2f", saved, copiedSynced,
                  saved / copiedSynced);
    }
    std::printf("\n");
  }
  return 0;
}
