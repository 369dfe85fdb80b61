// What the output benchmarks share, family by family of value columns: one
// long recording each, its readings spread over the scale's range and beyond,
// written once and kept for the next run; the benchmarks registered and run
// one family at a time; and an output file closed without waiting for the
// disk, as cp leaves its copy.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "bench_support.hpp"
#include "files/file_io.hpp"

namespace korvan::bench {

struct Family {
  std::string_view name;
  std::int8_t mode;
  std::uint16_t upper, lower;  // level counts: the decibel scale
};

// One mode per family of value columns: ESD level, ESD raw, EMI field strength,
// EMI power density, RF.
inline constexpr Family kFamilies[] = {
    {"ESD_CDM", 0, 3000, 2000}, {"ESD_RAW", 3, 12000, 10000}, {"EMI_EF", 7, 1500, 1000},
    {"EMI_PD", 8, 1500, 1000},  {"RF", 10, 2000, 1900},
};

// A benchmark's name for a family: "What/FAMILY".
std::string BenchName(std::string_view what, const Family& f);

struct FamilyBenchmark {
  std::string_view what;
  void (*run)(benchmark::State&, const Family&);
};

// Registers the benchmarks for every family, each family's in the order given
// (a copy right after the output it copies): three runs each, real time in ms.
void RegisterForEveryFamily(std::initializer_list<FamilyBenchmark> benchmarks);

// Runs the registered benchmarks one family at a time (only the family named
// `only`, where it is not empty), then `after` for that family, which removes
// its outputs; the outputs are written back before the next family, so that
// none is slowed down by the dirty pages of another.
void RunFamilyByFamily(RatioReporter& reporter, std::string_view only,
                       const std::function<void(const Family&)>& after);

// Unless path already holds it: block 0, then one record at 512 dated
// 14/03/2025 with `entries` events, the clock running one second per event.
void MakeFamilyRecording(const std::filesystem::path& path, const Family& f, std::uint32_t entries);

// Where the record of MakeFieldWalkRecording begins: right after block 0.
inline constexpr std::int64_t kWalkRecordOffset = 512;

// How the clock of MakeFieldWalkRecording's events runs: one second an event
// across many midnights, or a second back at every other event (a glitching
// monitor or a damaged file), which the event clock counts as a midnight
// passed each time: a day for every two events.
enum class WalkClock { Forward, StepsBack };

// The name a benchmark gives the recording of `entries` events: "stats_bench_N.esd",
// "stats_bench_N_back.esd" with a clock that steps back.
std::string WalkRecordingName(std::string_view bench, std::uint32_t entries, WalkClock clock);

// Unless path already holds it: block 0, then one dated EMI_EF record (peak
// and average, dBµV/m) of `entries` events on `clock`, its readings a walk
// about the 0 dB count with now and then one above the limit.
void MakeFieldWalkRecording(const std::filesystem::path& path, std::uint32_t entries,
                            WalkClock clock = WalkClock::Forward);

// The recording at path, read once into the page cache and opened; throws
// when it cannot be opened.
std::unique_ptr<InputFile> OpenCached(const std::filesystem::path& path);

// A file written and closed without waiting for the disk.
class UnsyncedOutput final : public OutputFile {
 public:
  explicit UnsyncedOutput(const std::filesystem::path& path);
  ~UnsyncedOutput() override { Close(); }
  UnsyncedOutput(const UnsyncedOutput&) = delete;
  UnsyncedOutput& operator=(const UnsyncedOutput&) = delete;
  bool Write(std::span<const char> data) override;
  bool Close() override;

 private:
  int fd_;
};

}  // namespace korvan::bench
