// The export of one record per sensor family: event lines per second, the CSV
// going to an output that only counts its bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "export/exporter.hpp"
#include "tools/recording_builder.hpp"

namespace {

class CountingOutput final : public korvan::OutputFile {
 public:
  bool Write(std::span<const char> data) override {
    bytes += data.size();
    return true;
  }
  bool Close() override { return true; }
  std::size_t bytes = 0;
};

// A record of `entries` events with readings spread over the mode's range.
std::vector<std::uint8_t> MakeRecording(std::int8_t mode, std::uint16_t upper, std::uint16_t lower,
                                        std::uint32_t entries) {
  korvan::build::Record r(mode);
  r.Levels(upper, lower).Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260});
  r.Distance(30.0F).Options(mode == 9 ? 12 : 0);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const auto reading = static_cast<std::int16_t>(900 + (i * 7919) % 1500);
    r.AddEntry({reading, 0x59, 0x59, 0x23, static_cast<std::int16_t>(reading - 100), 0});
  }
  korvan::build::Recording file;
  file.Add(r);
  return file.bytes();
}

void BM_Export(benchmark::State& state, std::int8_t mode, std::uint16_t upper,
               std::uint16_t lower) {
  const auto entries = static_cast<std::uint32_t>(state.range(0));
  korvan::MemoryInput recording(MakeRecording(mode, upper, lower, entries));
  std::size_t bytes = 0;
  for (auto _ : state) {
    CountingOutput out;
    korvan::NoProgress quiet;
    korvan::ExportRecord(recording, {512, 1, 1}, out, quiet);
    bytes = out.bytes;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * entries);
  state.counters["csv_bytes"] = static_cast<double>(bytes);
}

BENCHMARK_CAPTURE(BM_Export, ESD_CDM, 0, 3000, 2000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, ESD_20kV_CDM, -128, 3000, 2000)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, ESD_RAW, 3, 12000, 10000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, EMI_EF, 7, 1500, 1000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, EMI_PD, 8, 1500, 1000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, RF, 10, 2000, 1900)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
