// Writes a recording of many short records for the client tests:
//   many_records OUT.esd RECORDS [--cut-short]
// The records take turns through four modes (ESD_RAW, RF, EMI_EF, ESD_CDM)
// with one to six events each, a minute apart; every seventh has no calendar
// date, every thirteenth an event whose time stamp is no time of day. With
// --cut-short the last in the file (the list's first) is cut short.
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace {

using korvan::build::Record;
using korvan::testing::Bcd;

Record MakeRecord(std::uint32_t i) {
  static constexpr std::int8_t kModes[] = {3, 10, 7, 0};
  const std::int8_t mode = kModes[i % 4];
  Record r(mode);
  switch (mode) {
    case 3:
      r.Levels(5000, 3000);
      break;
    case 0:
      r.Calibration(korvan::testing::kCalibrationCounts).Levels(3000, 2000).Distance(1.5F);
      break;
    default:
      r.Levels(1269, 769);
      break;
  }
  if (i % 7 == 0) {
    r.Date(0x31, 0x02, 0x45);  // no calendar date
  } else {
    r.Date(Bcd(static_cast<int>(1 + i % 28)), Bcd(static_cast<int>(1 + i % 12)), 0x25);
  }
  const int events = static_cast<int>(1 + i % 6);
  const int start = static_cast<int>((i * 97) % 86400);
  for (int e = 0; e < events; ++e) {
    const int t = (start + 60 * e) % 86400;
    const auto first =
        static_cast<std::int16_t>(1000 + (i * 31 + static_cast<std::uint32_t>(e) * 17) % 2500);
    korvan::build::Entry entry{
        first, Bcd(t % 60), Bcd(t / 60 % 60), Bcd(t / 3600), static_cast<std::int16_t>(first - 50),
        0};
    if (i % 13 == 0 && e == 1) entry.minutes = 0x0A;  // "10:0A": no time of day
    r.AddEntry(entry);
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const bool cutShort = argc == 4 && std::string(argv[3]) == "--cut-short";
  if (argc != 3 && !cutShort) {
    std::cerr << "usage: many_records OUT.esd RECORDS [--cut-short]\n";
    return 2;
  }
  const auto count = static_cast<std::uint32_t>(std::stoul(argv[2]));
  korvan::build::Recording file;
  for (std::uint32_t i = 0; i < count; ++i) {
    Record r = MakeRecord(i);
    if (cutShort && i + 1 == count) r.EventCount(92);  // more than the file holds
    file.Add(r);
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.bytes().data()),
            static_cast<std::streamsize>(file.bytes().size()));
  out.close();
  if (!out) {
    std::cerr << "many_records: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
