// Writes the seed corpus of the fuzz harnesses: make-fuzz-corpus OUT_FOLDER
// writes OUT_FOLDER/<harness>/<seed>. Every sensor mode and the edge values
// (12-hour and 24-hour hour bytes, years below 20, a flat decibel scale, huge
// event counts, a NaN distance, bodies cut short) come from the recording
// builder, so the fuzzers start from well-formed records and mutate them.
//
// make-fuzz-corpus OUT_FOLDER REGRESSION_FOLDER also writes the findings made
// again here from the builder, as REGRESSION_FOLDER/<harness>/<what>-<hash>
// (the inputs the fuzzers wrote themselves are kept as they are).
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace {

using korvan::build::Entry;
using korvan::build::Record;
using korvan::build::Recording;
using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint16_t, 10> kCalibration{1100, 1250, 1400, 1600, 1760,
                                                     1850, 1910, 2110, 2200, 2260};

// The header decoder reads 101 header bytes and a little-endian record count.
Bytes HeaderSeed(const Record& r, std::uint32_t recordCount) {
  Bytes b = r.Bytes();
  b.resize(101);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(recordCount >> (8 * i)));
  return b;
}

// Entries with time stamps in both forms, odd nibbles and extreme readings.
Record& AddEntries(Record& r) {
  r.AddEntry({1200, 0x07, 0x05, 0x49, 900});      // 9:05:07 AM
  r.AddEntry({0, 0x00, 0x30, 0x72, 0});           // 12:30:00 PM, a zero reading
  r.AddEntry({32767, 0x59, 0x59, 0x23, -1});      // 24-hour form with bit 5 set
  r.AddEntry({-32768, 0xFF, 0xA5, 0xBF, 32767});  // no BCD at all
  r.AddEntry({2259, 0x00, 0x00, 0x61, 2000});     // 1:00:00 PM
  return r;
}

struct Seed {
  std::string name;
  Bytes bytes;
};

std::vector<Seed> HeaderSeeds() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = std::numeric_limits<float>::max();
  return {
      {"esd_cdm_pm_year99", HeaderSeed(Record(0)
                                           .Distance(1.5F)
                                           .Options(0x01)
                                           .Chars(34, "500")
                                           .Calibration(kCalibration)
                                           .Levels(3000, 2000)
                                           .Date(0x14, 0x03, 0x99)
                                           .StartTime(0x05, 0x59, 0x71),
                                       0)},
      {"esd_mm_am_year19_flat_scale", HeaderSeed(Record(1)
                                                     .Distance(0.5F)
                                                     .Options(0x80)
                                                     .Chars(34, "250")
                                                     .Levels(2000, 2000)
                                                     .Date(0x01, 0x12, 0x19)
                                                     .StartTime(0x00, 0x00, 0x52),
                                                 1)},
      {"esd_hbm_nan_distance_huge_count", HeaderSeed(Record(2)
                                                         .Distance(nan)
                                                         .EventCount(0xFFFFFFFF)
                                                         .Levels(3000, 2000)
                                                         .Date(0x31, 0x01, 0x20)
                                                         .StartTime(0x59, 0x59, 0x23),
                                                     2)},
      {"esd_raw_nul_reference", HeaderSeed(Record(3)
                                               .Options(0x81)
                                               .Chars(33, std::string("1\0"
                                                                      "2.5",
                                                                      5))
                                               .Levels(12000, 10000),
                                           3)},
      {"esd_20kv_cdm_longest_line", HeaderSeed(Record(-128)
                                                   .Distance(-huge)
                                                   .Options(0x80)
                                                   .Chars(33, "2000")
                                                   .Levels(3000, 2000)
                                                   .EventCount(0x80000000)
                                                   .Date(0xFF, 0xFF, 0xFF)
                                                   .StartTime(0xFF, 0xFF, 0xBF),
                                               99999)},
      {"esd_20kv_raw",
       HeaderSeed(Record(-125).Options(0x01).Chars(33, "20000").Levels(12000, 10000), 0)},
      {"emi_ef_volts_per_metre", HeaderSeed(Record(7)
                                                .Options(0)
                                                .Chars(33, "0060")
                                                .Chars(41, "010")
                                                .Levels(1500, 1000)
                                                .LevelCorrection(-3),
                                            0)},
      {"emi_ef_db_reference", HeaderSeed(Record(7)
                                             .Options(1)
                                             .Chars(33, "0001")
                                             .Chars(41, "001")
                                             .ReferenceFlag(1)
                                             .Chars(48, "REF-ABCD")
                                             .Levels(1500, 1000),
                                         4)},
      {"emi_ef_no_scale", HeaderSeed(Record(7).Options(2).Levels(1000, 1500), 0)},
      {"emi_pd_reference_ends_in_unit", HeaderSeed(Record(8)
                                                       .Chars(33, "0010")
                                                       .Chars(41, "005")
                                                       .ReferenceFlag(1)
                                                       .Chars(48, "at 1.5 m;")
                                                       .Levels(1500, 1000),
                                                   0)},
      {"emi_pd_reference_without_semicolon",
       HeaderSeed(Record(8).ReferenceFlag(2).Chars(48, "0123456789").Levels(1500, 1000), 0)},
      {"emi_eirp_negative_distance",
       HeaderSeed(Record(9).Options(0xFC).Chars(33, "0060").Chars(41, "010").Levels(1500, 1000),
                  0)},
      {"rf_attenuated_dbm_reference", HeaderSeed(Record(10)
                                                     .Options(2)
                                                     .Attenuation(20)
                                                     .Chars(33, "0060")
                                                     .Chars(41, "010")
                                                     .ReferenceFlag(1)
                                                     .Chars(48, "ANT-0001")
                                                     .Levels(2000, 1900)
                                                     .Date(0x07, 0x04, 0x27)
                                                     .StartTime(0x05, 0x59, 0x71),
                                                 2)},
      {"rf_no_scale", HeaderSeed(Record(10).Options(3).Attenuation(-5).Levels(0, 0xFFFF), 0)},
      {"unknown_code_5", HeaderSeed(Record(5).EventCount(2), 0)},
      {"unknown_code_11", HeaderSeed(Record(11).Levels(3000, 2000), 0x7FFFFFFF)},
      {"unknown_code_minus_1", HeaderSeed(Record(-1).Levels(3000, 2000), 0xFFFFFFFF)},
  };
}

// A file of `size` zero bytes with the marker at the given offsets.
Bytes Blocks(std::size_t size, const std::vector<std::size_t>& markers) {
  Bytes b(size, 0);
  for (const auto at : markers) {
    b[at] = 0x55;
    b[at + 1] = 0xAA;
  }
  return b;
}

std::vector<Seed> ScanSeeds() {
  Recording several;
  several.Add(Record(0).Chars(34, "500").Levels(3000, 2000), 0);  // block 0: never listed
  several.Add(AddEntries(Record(0).Chars(34, "500").Calibration(kCalibration).Levels(3000, 2000)));
  several.Add(Record(7).Options(1).Chars(33, "0060").Levels(1500, 1000));
  several.Add(Record(5).EventCount(3));
  several.Add(Record(10).Options(2).Attenuation(20).Levels(2000, 1900));

  Recording cutHeader;
  cutHeader.Add(Record(10).Options(1).Levels(2000, 1900).EventCount(77), 0);
  cutHeader.Put(1024, Bytes{0x55, 0xAA, 0, 0, 0, 0, 10});

  Bytes reversed = Blocks(1536, {});
  reversed[512] = 0xAA;
  reversed[513] = 0x55;

  return {
      {"records_at_512_and_1536", Blocks(2048, {512, 1536})},
      {"marker_at_512_of_1000", Blocks(1000, {512})},
      {"marker_only_at_0", Blocks(1024, {0})},
      {"one_byte_in_the_last_block", Blocks(513, {})},
      {"empty", {}},
      {"marker_off_the_boundary", Blocks(1536, {514, 1000})},
      {"reversed_marker", reversed},
      {"several_modes", several.bytes()},
      {"header_cut_short", cutHeader.bytes()},
  };
}

// The export harness puts its input at offset 512 of the recording.
Bytes FromRecord(const Recording& file) {
  return Bytes(file.bytes().begin() + 512, file.bytes().end());
}

Bytes One(Record r) {
  Recording file;
  file.Add(AddEntries(r));
  return FromRecord(file);
}

std::vector<Seed> ExportSeeds() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Recording cut;
  {
    Record r(7);
    AddEntries(r.Levels(1500, 1000)).EventCount(0xFFFFFFFF);
    Bytes b = r.Bytes();
    b.resize(b.size() - 3);  // the last entry lacks its average reading
    cut.Put(512, b);
  }
  Recording two;
  two.Add(AddEntries(Record(-128).Distance(30.0F).Options(0x80).Levels(3000, 2000)));
  two.Add(AddEntries(Record(10).Options(1).Levels(2000, 1900)), 1024);
  return {
      {"esd_cdm",
       One(Record(0).Distance(1.5F).Options(0x01).Calibration(kCalibration).Levels(3000, 2000))},
      {"esd_mm_flat_scale",
       One(Record(1).Distance(0.5F).Calibration(kCalibration).Levels(2000, 2000))},
      {"esd_hbm_nan_distance",
       One(Record(2).Distance(nan).Calibration(kCalibration).Levels(3000, 2000))},
      {"esd_raw", One(Record(3).Options(0x01).Levels(12000, 10000))},
      {"esd_20kv_cdm_local", One(Record(-128).Distance(30.0F).Levels(3000, 2000))},
      {"esd_20kv_raw", One(Record(-125).Options(0x81).Levels(12000, 10000))},
      {"emi_ef_volts_per_metre", One(Record(7).Options(0).Levels(1500, 1000).LevelCorrection(-3))},
      {"emi_ef_db", One(Record(7).Options(1).Levels(1500, 1000))},
      {"emi_pd", One(Record(8).Levels(1500, 1000).LevelCorrection(4))},
      {"emi_eirp", One(Record(9).Options(0xFC).Levels(1500, 1000))},
      {"emi_pd_flat_scale", One(Record(8).Levels(1500, 1500))},
      {"rf_mv", One(Record(10).Options(0).Levels(2000, 1900))},
      {"rf_dbuv_attenuated", One(Record(10).Options(1).Attenuation(20).Levels(2000, 1900))},
      {"rf_dbm", One(Record(10).Options(2).Levels(2000, 1900))},
      {"unknown_code_5", One(Record(5))},
      {"huge_count_cut_short", FromRecord(cut)},
      {"two_records", FromRecord(two)},
      {"header_only", FromRecord([] {
         Recording r;
         r.Add(Record(0).EventCount(1000));
         return r;
       }())},
  };
}

// The seeds of the statistics', the chart's and the report's harnesses, which
// take their input as the export harness does: its seeds and records whose
// values and times a chart must cope with.
std::vector<Seed> ChartSeeds() {
  std::vector<Seed> seeds = ExportSeeds();
  const auto cdm = [] {
    Record r(0);
    r.Calibration(kCalibration).Levels(3000, 2000).Distance(1.5F).Date(0x28, 0x02, 0x24);
    return r;
  };
  const std::vector<int> readings{1100, 1700, 0, 2260, 32767, -32768, 1500};
  // 86399 seconds on: a second earlier on the next day, at every event.
  Record back = cdm();
  korvan::testing::AddEntries(back, 12 * 3600, 86399, readings);
  Record once = cdm();
  korvan::testing::AddEntries(once, 10 * 3600, 0, readings);
  Record alone = cdm();
  korvan::testing::AddEntries(alone, 23 * 3600 + 59 * 60 + 59, 0, {1700});
  const auto as = [](const Record& r) {
    Recording file;
    file.Add(r);
    return FromRecord(file);
  };
  seeds.push_back({"clock_steps_back_each_event", as(back)});
  seeds.push_back({"all_at_one_time", as(once)});
  seeds.push_back({"one_event_before_midnight", as(alone)});
  seeds.push_back({"densities_down_to_zero", as(korvan::testing::DensitiesDownToZero())});
  return seeds;
}

// Findings of the chart's and the report's harnesses: power densities of 0
// beside subnormal doubles, whose logarithmic axis once reached below a
// double's least number, log10(0) became an int and the ticks never ended.
std::vector<Seed> ChartRegressions() {
  Recording file;
  file.Add(korvan::testing::DensitiesDownToZero());
  return {{"log-axis-below-a-doubles-least", FromRecord(file)}};
}

// Findings of the export harness: the input, and in its name what it found.
std::vector<Seed> ExportRegressions() {
  // (106.9 + L) + Attenuation evaluated as one extended expression: L = -2.0875
  // (80 counts per dB, 167 counts below zero) and -56 dB print 48.813; the
  // plain reference rounded the inner sum first and printed 48.812.
  Record rf(10);
  rf.Options(1).Attenuation(-56).Levels(2000, 1200);
  rf.AddEntry({3433, 0x07, 0x05, 0x49, 3433});
  Recording file;
  file.Add(rf);
  return {{"rf-dbuv-attenuation-sum-rounded-once", FromRecord(file)}};
}

// The first eight hexadecimal digits of the bytes' FNV-1a hash, to tell
// findings of the same kind apart.
std::string ShortHash(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const std::uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001b3ULL;
  }
  std::array<char, 17> hex{};
  std::snprintf(hex.data(), hex.size(), "%016llx", static_cast<unsigned long long>(h));
  return std::string(hex.data(), 8);
}

bool WriteAll(const std::filesystem::path& folder, const std::vector<Seed>& seeds,
              bool hashed = false) {
  std::filesystem::create_directories(folder);
  for (const auto& seed : seeds) {
    const std::string name = hashed ? seed.name + "-" + ShortHash(seed.bytes) : seed.name;
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()),
              static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) {
      std::cerr << "make-fuzz-corpus: cannot write " << (folder / name) << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: make-fuzz-corpus OUT_FOLDER [REGRESSION_FOLDER]\n";
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  bool ok = WriteAll(root / "header_decoder", HeaderSeeds()) &&
            WriteAll(root / "record_scan", ScanSeeds()) &&
            WriteAll(root / "export_record", ExportSeeds());
  for (const char* harness : {"record_statistics", "chart_series", "audit_report"}) {
    ok = ok && WriteAll(root / harness, ChartSeeds());
  }
  if (ok && argc == 3) {
    const std::filesystem::path regressions(argv[2]);
    ok = WriteAll(regressions / "export_record", ExportRegressions(), true);
    for (const char* harness : {"chart_series", "audit_report"}) {
      ok = ok && WriteAll(regressions / harness, ChartRegressions(), true);
    }
  }
  return ok ? 0 : 1;
}
