// The recording the harnesses after the export's take their input as: the
// bytes from offset 512 on (block 0 is zeros, never a record), and the records
// to look at: the first two the scan lists and the one at 512, listed or not
// (unlisted, numbered as line 1, or now and then as the last of a full list);
// and the statistics' thresholds and shifts the input picks.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/statistics/statistics_options.hpp"
#include "files/file_io.hpp"
#include "fuzz/fuzz_support.hpp"
#include "recording/layout.hpp"
#include "recording/opened_recording.hpp"
#include "recording/record_scanner.hpp"

namespace korvan::fuzz {

class FuzzRecording {
 public:
  explicit FuzzRecording(std::span<const std::uint8_t> input)
      : mix(Mix(input)), memory_(WithBlockZero(input)) {
    NoProgress quiet;
    list = ScanRecording(memory_, quiet);
    const auto listed = static_cast<std::int32_t>(list.lines.size());
    for (std::int32_t i = 0; i < listed && records.size() < 2; ++i) {
      records.push_back({list.RecordOffsets[static_cast<std::size_t>(i)], i + 1, listed});
    }
    const auto at512 = std::find(list.RecordOffsets.begin(), list.RecordOffsets.end(), 512);
    if (at512 == list.RecordOffsets.end()) {
      records.push_back((mix & 15) == 0 ? ListedRecord{512, 99999, 100000}
                                        : ListedRecord{512, 1, 1});
    } else if (at512 - list.RecordOffsets.begin() >= 2) {
      records.push_back(
          {512, static_cast<std::int32_t>(at512 - list.RecordOffsets.begin()) + 1, listed});
    }
  }

  MemoryInput& memory() { return memory_; }

  std::uint64_t mix;  // picks what each harness varies, the same under every compiler
  RecordList list;
  std::vector<ListedRecord> records;

 private:
  static std::vector<std::uint8_t> WithBlockZero(std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> file(static_cast<std::size_t>(kBlockSize), 0);
    file.insert(file.end(), input.begin(), input.end());
    return file;
  }

  MemoryInput memory_;
};

// Thresholds as typed, of edge values in every unit of the families, and the
// shifts, picked by the input.
inline StatisticsOptions StatisticsOptionsOf(std::uint64_t mix) {
  static constexpr std::array<std::string_view, 14> kValues{
      "0",  "1",      "-1",    "100",    "0.004", "147",    "20000",
      "-0", "1e-300", "1e300", "5e-324", "-80",   "2.5e-5", "1.7976931348623157e308"};
  const std::vector<std::string_view> units = KnownUnits();
  StatisticsOptions options;
  const std::size_t count = mix % 5;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t pick = mix >> (4 + 8 * i);
    const std::string text = std::string(kValues[pick % kValues.size()]) + " " +
                             std::string(units[(pick >> 4) % units.size()]);
    if (const auto threshold = ParseThreshold(text)) options.thresholds.push_back(*threshold);
  }
  // One to four shifts, each at a minute of the day the input picks.
  std::vector<std::int32_t> shifts;
  for (std::size_t i = 0; i < 1 + (mix >> 36) % 4; ++i) {
    shifts.push_back(static_cast<std::int32_t>((mix >> (40 + 5 * i)) * 37 %
                                               static_cast<std::uint64_t>(kMinutesPerDay)));
  }
  std::sort(shifts.begin(), shifts.end());
  shifts.erase(std::unique(shifts.begin(), shifts.end()), shifts.end());
  options.shifts = shifts;
  return options;
}

}  // namespace korvan::fuzz
