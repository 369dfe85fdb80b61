// The backward record scan of a cached recording against dd bs=1M of the same
// file, in the same run: the scan should cost at most 1.1 times dd, and hold
// little more than the offset table and one read chunk. The plain sequential
// read of the file into a page-aligned buffer (1 MiB reads) is shown beside
// them: what dd costs without its process; and korvan-convert list of it, a
// process as dd is.
//
//   scan_bench [--size_mib=1024] [--dir=FOLDER] [benchmark flags]
//
// The recording is written once (FOLDER/scan_bench_<N>MiB.esd, kept for the
// next run) and read once before measuring, so every case reads from the page
// cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "files/file_io.hpp"
#include "recording/layout.hpp"
#include "recording/page_buffer.hpp"
#include "recording/record_scanner.hpp"
#include "tools/recording_builder.hpp"

#ifndef KORVAN_BENCH_DIR
#define KORVAN_BENCH_DIR "."
#endif

namespace {

namespace fs = std::filesystem;
using korvan::bench::QuietProgress;
using korvan::bench::SequentialRead;
using korvan::bench::StatusBytes;
using korvan::bench::WriteAll;

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::size_t kReadSize = std::size_t{1} << 20;
// A record every 256 KiB: 4096 records in 1 GiB, each with ~32700 events.
constexpr std::int64_t kRecordSpacing = 256 * 1024;

struct Config {
  std::int64_t sizeMiB = 1024;
  fs::path dir = KORVAN_BENCH_DIR;
  fs::path File() const { return dir / ("scan_bench_" + std::to_string(sizeMiB) + "MiB.esd"); }
};

Config config;

// One record filling its spacing: an ESD CDM header and entries whose first
// value is never the marker, so only record starts look like records.
std::vector<std::uint8_t> RecordBytes(std::uint32_t index) {
  const auto events = static_cast<std::uint32_t>((kRecordSpacing - korvan::kEntryOffset) /
                                                 static_cast<std::int64_t>(korvan::kEntrySize));
  korvan::build::Record r(0);
  r.Distance(1.5F).Chars(34, "500").Levels(3000, 2000).Date(0x14, 0x03, 0x45);
  for (std::uint32_t i = 0; i < events; ++i) {
    const auto value = static_cast<std::int16_t>(1000 + (i * 7 + index) % 2000);
    const auto seconds = static_cast<std::uint8_t>(i % 60);
    r.AddEntry({value, static_cast<std::uint8_t>((seconds / 10) * 16 + seconds % 10), 0x30, 0x10,
                value, 0});
  }
  auto bytes = r.Bytes();
  bytes.resize(static_cast<std::size_t>(kRecordSpacing), 0);
  return bytes;
}

// Block 0 (never listed) and then records every kRecordSpacing bytes from 512.
void MakeRecording(const fs::path& path, std::int64_t size) {
  korvan::bench::WriteOnce(path, static_cast<std::uintmax_t>(size), [size](int fd) {
    WriteAll(fd, std::vector<std::uint8_t>(korvan::kBlockSize, 0));
    // A handful of distinct bodies, repeated: generating each takes longer than writing it.
    std::vector<std::vector<std::uint8_t>> bodies;
    for (std::uint32_t i = 0; i < 8; ++i) bodies.push_back(RecordBytes(i));
    std::int64_t written = korvan::kBlockSize;
    for (std::uint32_t i = 0; written < size; ++i) {
      auto& body = bodies[i % bodies.size()];
      if (written + kRecordSpacing > size) body.resize(static_cast<std::size_t>(size - written));
      WriteAll(fd, body);
      written += static_cast<std::int64_t>(body.size());
    }
  });
}

korvan::RecordList Scan(const fs::path& path) {
  std::error_code error;
  auto file = korvan::LocalFileSystem().OpenRead(path, error);
  if (file == nullptr)
    throw std::runtime_error("cannot open " + path.string() + ": " + error.message());
  QuietProgress progress;
  auto list = korvan::ScanRecording(*file, progress);
  if (list.outcome != korvan::ScanOutcome::Listed) throw std::runtime_error("scan failed");
  return list;
}

void BM_SequentialRead(benchmark::State& state) {
  const auto path = config.File();
  for (auto _ : state) benchmark::DoNotOptimize(SequentialRead(path, kReadSize));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

void BM_ScanRecording(benchmark::State& state) {
  const auto path = config.File();
  std::size_t records = 0;
  for (auto _ : state) benchmark::DoNotOptimize(records = Scan(path).lines.size());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
  state.counters["records"] = static_cast<double>(records);
}

void BM_Dd(benchmark::State& state) {
  const auto path = config.File();
  for (auto _ : state) korvan::bench::CopyWithDd(path);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

// korvan-convert list of the recording, its lines to /dev/null: the scan with
// the program's start, as dd's time holds its own.
void BM_List(benchmark::State& state) {
  const auto path = config.File();
  for (auto _ : state) {
    if (!korvan::bench::RunProgramQuietly({KORVAN_CONVERT, "list", path.string()})) {
      throw std::runtime_error("korvan-convert list failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_List)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_Dd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanRecording)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peak resident set growth of one scan: the high-water mark is reset first
// (writing 5 to clear_refs), so earlier peaks do not hide it. Runs in a fresh
// process: memory freed by earlier runs and kept by malloc would hide the growth.
void ReportScanMemory() {
  korvan::bench::ResetPeakResidentSet();
  const std::int64_t before = StatusBytes("VmRSS");
  const std::int64_t resetPeak = StatusBytes("VmHWM");
  const korvan::RecordList list = Scan(config.File());
  const std::int64_t peak = StatusBytes("VmHWM");
  if (before < 0 || peak < 0) {
    std::printf("peak RSS growth during the scan: not available\n");
    return;
  }
  // What the list keeps: the summary lines (heap text beyond the short-string
  // buffer) and their vector; the offset table is reserved at full size but
  // only its used part is ever touched.
  std::size_t lineBytes = list.lines.capacity() * sizeof(std::string);
  for (const auto& line : list.lines) {
    if (line.capacity() > std::string().capacity()) lineBytes += line.capacity() + 1;
  }
  std::printf(
      "peak RSS growth during the scan: %lld bytes (RSS before %lld, peak after reset %lld)\n",
      static_cast<long long>(peak - before), static_cast<long long>(before),
      static_cast<long long>(resetPeak));
  std::printf(
      "  offset table reserved %zu bytes (%zu used), read chunk at most %zu bytes, "
      "%zu summary lines holding %zu bytes\n",
      list.RecordOffsets.capacity() * sizeof(std::int32_t),
      list.RecordOffsets.size() * sizeof(std::int32_t), kReadSize + korvan::PageBuffer::kPageSize,
      list.lines.size(), lineBytes);
}

constexpr std::string_view kMemoryProbe = "--memory_probe";

// Runs this program again with kMemoryProbe and waits for it.
void RunMemoryProbe() {
  const std::string probe(kMemoryProbe);
  if (!korvan::bench::RunFreshProcess({probe, probe, "--size_mib=" + std::to_string(config.sizeMiB),
                                       "--dir=" + config.dir.string()})) {
    std::printf("peak RSS growth during the scan: not available (no probe process)\n");
  }
}

bool ParseOwnFlags(int& argc, char** argv) {
  bool probe = false;
  korvan::bench::OwnFlags()
      .Switch("memory_probe", probe)
      .Number("size_mib", config.sizeMiB)
      .Path("dir", config.dir)
      .TakeOwn(argc, argv);
  return probe;
}

}  // namespace

int main(int argc, char** argv) {
  if (ParseOwnFlags(argc, argv)) {
    ReportScanMemory();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  MakeRecording(config.File(), config.sizeMiB * kMiB);
  SequentialRead(config.File(), kReadSize);  // into the page cache

  korvan::bench::RatioReporter reporter(::isatty(STDOUT_FILENO) == 1
                                            ? benchmark::ConsoleReporter::OO_Defaults
                                            : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double dd = reporter.Mean("BM_Dd");
  const double read = reporter.Mean("BM_SequentialRead");
  const double scan = reporter.Mean("BM_ScanRecording");
  if (dd > 0 && scan > 0) {
    std::printf("file %lld MiB: scan %.1f ms, dd bs=1M %.1f ms, scan/dd = %.2f (goal <= 1.1)",
                static_cast<long long>(config.sizeMiB), scan, dd, scan / dd);
    if (read > 0) std::printf("; aligned read loop %.1f ms, scan/read = %.2f", read, scan / read);
    std::printf("\n");
  }
  if (const double list = reporter.Mean("BM_List"); dd > 0 && list > 0) {
    std::printf("korvan-convert list %.1f ms, dd bs=1M %.1f ms, list/dd = %.2f (goal <= 1.1)\n",
                list, dd, list / dd);
  }
  RunMemoryProbe();
  return 0;
}
