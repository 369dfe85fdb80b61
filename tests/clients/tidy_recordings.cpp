// Writes the recordings that the tidy CSV's client tests read:
//   tidy_recordings DIR
// DIR/mixed.esd: records with and without a calendar date, each past a
// midnight, raw volts from 1.5e13 V to 6.6e19 V (the one ESD_RAW record),
// 12-hour times, and time stamps that are no time of day, some of which the
// fixed CSV prints as if they were ("10:00:00", an hour byte of 0x0A), one
// record (the one ESD_HBM record) with no others; DIR/mixed.lookalikes lists
// those as "RECORD EVENT" lines, by list number, since the fixed CSV cannot
// tell them. DIR/esd_only.esd: ESD records of whole volts only.
// DIR/folder.esd, for a folder of tidy CSVs: record 1 of no events (its file
// holds the header alone), record 2 of 400 events without a value (equal
// level counts) and record 3 of whole volts.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace {

using korvan::build::Record;
using korvan::testing::AddEntries;
using korvan::testing::Bcd;
using korvan::testing::kCalibrationCounts;

constexpr std::uint8_t kNotADigit = 0x0A;  // a nibble beyond 9

// A time of day's stamp bytes: seconds, minutes, hours.
struct Stamp {
  std::uint8_t seconds, minutes, hours;
};

Stamp At(int t) {
  return {Bcd(t % 60), Bcd(t / 60 % 60), Bcd(t / 3600)};
}

// Raw volts past every scale: 100 counts a decade, 1.5e13 V at 2400.
Record HugeRawVolts() {
  Record r(3);
  r.Levels(1100, 1000).Date(0x14, 0x03, 0x45);
  std::vector<int> readings;
  for (int reading = 1000; reading <= 3000; reading += 100) readings.push_back(reading);
  readings.push_back(2964);  // 6.6e19 V: a long integer once
  return AddEntries(r, 23 * 3600 + 58 * 60, 13, readings);
}

// Without a calendar date (31 February), 47 events over a midnight and
// stamps that are no time of day: event 41 at 23:57:52, event 42 at
// 00:57:51 of the next day.
Record UndatedField() {
  Record r(7);
  r.Levels(1269, 769).Date(0x31, 0x02, 0x45);
  const int peaks[] = {1131, 1331, 1401, 1464, 2000};
  const int averages[] = {931, 1131, 1300, 1401, 1465};
  std::vector<Stamp> stamps;
  const int last = 23 * 3600 + 57 * 60 + 52;
  for (int k = 1; k <= 41; ++k) stamps.push_back(At(last - (41 - k) * 1800));
  for (int k = 0; k < 2; ++k) stamps.push_back(At(57 * 60 + 51 + k * 3600));
  stamps.push_back({0x00, kNotADigit, 0x01});  // "1:010:00"
  stamps.push_back({0x00, 0x00, kNotADigit});  // "10:00:00", no time all the same
  stamps.push_back({0x00, 0x00, 0x40});        // hour 0 in the 12-hour form: "0:00:00 AM"
  stamps.push_back(At(3 * 3600));
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    r.AddEntry({static_cast<std::int16_t>(peaks[i % 5]), stamps[i].seconds, stamps[i].minutes,
                stamps[i].hours, static_cast<std::int16_t>(averages[i % 5]), 0});
  }
  return r;
}

// 12-hour times over noon and midnight, dated 08/04/2007.
Record DatedLevels() {
  Record r(10);
  r.Levels(1100, 1000).Options(1).Date(0x08, 0x04, 0x07);
  return AddEntries(r, 23 * 3600 + 59 * 60 + 30, 21600 + 7, {1000, 1100, 1200, 1250, 1300, 1050},
                    {990, 1090, 1190, 1240, 1290, 1040}, true);
}

Record EsdLevels(std::int8_t mode, bool dated) {
  Record r(mode);
  r.Calibration(kCalibrationCounts).Levels(3000, 2000).Distance(1.5F);
  if (dated) r.Date(0x25, 0x12, 0x05);
  return AddEntries(r, 23 * 3600 + 59 * 60 + 55, 3,
                    {1, 1100, 1285, 1700, 2259, 2260, 3000, 0, -5, 32767});
}

// Dated, its only stamps that are no time of day printed as times:
// "10:00:00", "24:00:00" and "11:30:00".
Record LookalikeStamps() {
  Record r(2);
  r.Calibration(kCalibrationCounts).Levels(3000, 2000).Distance(2.0F).Date(0x14, 0x03, 0x45);
  for (const Stamp s : {At(9 * 3600), Stamp{0x00, 0x00, kNotADigit}, Stamp{0x00, 0x00, 0x24},
                        At(11 * 3600), Stamp{0x00, 0x30, kNotADigit + 1}}) {
    r.AddEntry({1700, s.seconds, s.minutes, s.hours});
  }
  return r;
}

Record EmptyValues() {
  Record r(0);
  r.Calibration(kCalibrationCounts).Levels(2000, 2000).Date(0x14, 0x03, 0x45);
  return AddEntries(r, 8 * 3600, 5, std::vector<int>(400, 1500));
}

Record NoEvents() {
  Record r(0);
  r.Calibration(kCalibrationCounts).Levels(3000, 2000).Date(0x14, 0x03, 0x45);
  return r;
}

bool Write(const std::filesystem::path& path, const std::vector<Record>& records) {
  korvan::build::Recording file;
  for (const Record& r : records) file.Add(r);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.bytes().data()),
            static_cast<std::streamsize>(file.bytes().size()));
  out.close();
  if (!out) std::cerr << "tidy_recordings: cannot write " << path << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tidy_recordings DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  // The list numbers them from the end of the file: the lookalikes' record,
  // first of five, is record 5, the undated field strength record record 3.
  const std::vector<Record> mixed{LookalikeStamps(), HugeRawVolts(), UndatedField(), DatedLevels(),
                                  EsdLevels(0, false)};
  const std::vector<Record> esd{EsdLevels(0, true), EsdLevels(1, false), EsdLevels(2, true)};
  const std::vector<Record> folder{EsdLevels(0, true), EmptyValues(), NoEvents()};
  if (!Write(dir / "mixed.esd", mixed) || !Write(dir / "esd_only.esd", esd) ||
      !Write(dir / "folder.esd", folder)) {
    return 1;
  }
  std::ofstream lookalikes(dir / "mixed.lookalikes", std::ios::trunc);
  lookalikes << "3 45\n5 2\n5 5\n";
  return lookalikes ? 0 : 1;
}
