// Writes a folder of recordings, as a plant's monitors give them, for the
// client tests that read many at once:
//   plant_recordings DIR
// DIR/bench1.esd ... DIR/bench4.esd and DIR/line b/bench5.esd, each a few
// records of every mode (with and without a calendar date, overflows,
// infinite and empty values) and a long one of each family.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace {

using korvan::build::Record;

// A long record of a mode: readings over the whole scale, an event every
// `step` seconds from 05:00 on, across midnights.
Record Long(std::int8_t mode, int count, int step, int seed) {
  Record r(mode);
  r.Calibration(korvan::testing::kCalibrationCounts).Date(0x14, 0x03, 0x45);
  if (mode == 10) {
    r.Levels(1100, 1000).Options(static_cast<std::uint8_t>(seed % 3));
  } else if (mode >= 7) {
    r.Levels(1269, 769).Options(mode == 9 ? 12 : 0);
  } else {
    r.Levels(mode == 3 ? 5000 : 3000, mode == 3 ? 3000 : 2000).Distance(1.5F);
  }
  std::vector<int> first;
  std::vector<int> second;
  for (int i = 0; i < count; ++i) {
    first.push_back(900 + (i * 7919 + seed * 31) % 2200);
    second.push_back(900 + (i * 104729 + seed * 17) % 1800);
  }
  return korvan::testing::AddEntries(r, 5 * 3600, step, first, second);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: plant_recordings DIR\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder / "line b");
  const auto cases = korvan::testing::ModeCases();
  const std::int8_t longModes[] = {0, 3, 7, 8, 10};
  for (int k = 0; k < 5; ++k) {
    korvan::build::Recording recording;
    for (std::size_t i = static_cast<std::size_t>(k); i < cases.size(); i += 5) {
      Record r = cases[i].record;
      if (i % 2 == 0) r.Date(0x31, 0x12, 0x44);
      recording.Add(r);
    }
    recording.Add(Long(longModes[k], 3000 + 500 * k, 37, k));
    const auto path = k < 4 ? folder / ("bench" + std::to_string(k + 1) + ".esd")
                            : folder / "line b" / "bench5.esd";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(recording.bytes().data()),
              static_cast<std::streamsize>(recording.bytes().size()));
  }
  return 0;
}
