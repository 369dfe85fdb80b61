// The demo recording: a few records of every sensor family, with the readings
// a real session would hold (quiet levels, a few peaks, an overflow, a midnight).
#include <array>
#include <cstdint>
#include <vector>

#include "tools/recording_builder.hpp"

namespace korvan::build {

namespace {

std::uint8_t Bcd(int v) {
  return static_cast<std::uint8_t>((v / 10) * 16 + v % 10);
}

// Entries every `step` seconds from a 24-hour start time, readings from a table.
Record& AddEntries(Record& r, int startSeconds, int step, const std::vector<std::int16_t>& first,
                   const std::vector<std::int16_t>& second = {}, bool twelveHour = false) {
  for (std::size_t i = 0; i < first.size(); ++i) {
    const int t = (startSeconds + static_cast<int>(i) * step) % 86400;
    const int h = t / 3600;
    std::uint8_t hours = Bcd(h);
    if (twelveHour) {
      const int h12 = h % 12 == 0 ? 12 : h % 12;
      hours = static_cast<std::uint8_t>(0x40 | (h >= 12 ? 0x20 : 0) | Bcd(h12));
    }
    r.AddEntry({first[i], Bcd(t % 60), Bcd(t / 60 % 60), hours,
                i < second.size() ? second[i] : std::int16_t{0}, 0});
  }
  return r;
}

}  // namespace

std::vector<std::uint8_t> DemoRecording() {
  Recording file;
  const std::array<std::uint16_t, 10> calibration{1100, 1250, 1400, 1600, 1760,
                                                  1850, 1910, 2110, 2200, 2260};

  Record cdm(0);
  cdm.Distance(1.5F).Options(0x01).Chars(34, "500").Calibration(calibration).Levels(3000, 2000);
  cdm.Date(0x14, 0x03, 0x45);
  AddEntries(cdm, 9 * 3600 + 5 * 60 + 7, 13, {1200, 1700, 1760, 2000, 2259, 2400, 0, 1450}, {},
             true);
  file.Add(cdm);

  Record mm(1);
  mm.Distance(0.5F).Options(0x80).Chars(34, "250").Calibration(calibration).Levels(3000, 2000);
  mm.Date(0x14, 0x03, 0x45);
  AddEntries(mm, 10 * 3600, 61, {1100, 1300, 1650, 1900, 2150});
  file.Add(mm);

  Record hbm(2);
  hbm.Distance(2.0F).Chars(34, "1k0").Calibration(calibration).Levels(3000, 2000);
  hbm.Date(0x15, 0x03, 0x45);
  AddEntries(hbm, 23 * 3600 + 59 * 60 + 50, 4, {1500, 1800, 2050, 2210, 1255});  // past midnight
  file.Add(hbm);

  Record raw(3);
  raw.Options(0x01).Chars(33, "12.50").Levels(12000, 10000);
  raw.Date(0x15, 0x03, 0x45);
  AddEntries(raw, 13 * 3600, 2, {8000, 10000, 12000, 13990, 5000, -100});
  file.Add(raw);

  Record cdm20(-128);
  cdm20.Distance(30.0F).Options(0x80).Chars(33, "2000").Levels(3000, 2000);
  cdm20.Date(0x25, 0x12, 0x25);
  AddEntries(cdm20, 14 * 3600 + 30 * 60, 7, {1, 500, 1000, 2000, 3000});
  file.Add(cdm20);

  Record cdm20local(-128);
  cdm20local.Distance(30.0F).Options(0x00).Chars(33, "2000").Levels(3000, 2000);
  cdm20local.Date(0x25, 0x12, 0x25);
  AddEntries(cdm20local, 15 * 3600, 7, {1, 500, 1000, 2000, 3000, 31508});
  file.Add(cdm20local);

  Record raw20(-125);
  raw20.Options(0x81).Chars(33, "20000").Levels(12000, 10000);
  raw20.Date(0x26, 0x12, 0x25);
  AddEntries(raw20, 8 * 3600, 3, {8000, 10000, 13990, 14000, 5000});
  file.Add(raw20);

  Record ef(7);
  ef.Options(0).Chars(33, "0060").Chars(41, "010").ReferenceFlag(1).Chars(48, "Line A  ");
  ef.Levels(1500, 1000).Date(0x01, 0x06, 0x46);
  AddEntries(ef, 14 * 3600 + 5 * 60 + 9, 60, {1381, 1300, 1500, 1200, 1800},
             {1181, 1150, 1250, 1100, 1300});
  file.Add(ef);

  Record efdb(7);
  efdb.Options(1).Chars(33, "0030").Chars(41, "005").Levels(1500, 1000).Date(0x01, 0x06, 0x46);
  AddEntries(efdb, 15 * 3600, 30, {1381, 1300, 1500, 1800}, {1181, 1150, 1250, 1300});
  file.Add(efdb);

  Record pd(8);
  pd.Chars(33, "0060").Chars(41, "010").ReferenceFlag(1).Chars(48, "Bench 2 m;");
  pd.Levels(1500, 1000).Date(0x02, 0x06, 0x46);
  AddEntries(pd, 9 * 3600, 60, {1381, 1400, 1450, 1320}, {1181, 1250, 1300, 1200});
  file.Add(pd);

  Record eirp(9);
  eirp.Options(12).Chars(33, "0120").Chars(41, "030").Levels(1500, 1000).Date(0x02, 0x06, 0x46);
  AddEntries(eirp, 11 * 3600, 120, {1381, 1450, 1500, 1700}, {1181, 1300, 1350, 1400});
  file.Add(eirp);

  Record rf(10);
  rf.Options(2).Attenuation(20).Chars(33, "0060").Chars(41, "010").Levels(2000, 1900);
  rf.Date(0x07, 0x04, 0x27);
  AddEntries(rf, 23 * 3600 + 59 * 60 + 5, 20, {1700, 1720, 1760, 1810, 1650},
             {1690, 1700, 1705, 1710, 1640}, true);
  file.Add(rf);

  Record rfmv(10);
  rfmv.Options(0).Chars(33, "0010").Chars(41, "002").ReferenceFlag(1).Chars(48, "Antenna1");
  rfmv.Levels(2000, 1900).Date(0x08, 0x04, 0x27);
  AddEntries(rfmv, 6 * 3600, 10, {1700, 1701, 1650, 1600}, {1690, 1695, 1640, 1590});
  file.Add(rfmv);

  Record rfdbuv(10);
  rfdbuv.Options(1).Chars(33, "0010").Chars(41, "002").Levels(2000, 1900).Date(0x08, 0x04, 0x27);
  AddEntries(rfdbuv, 6 * 3600 + 600, 10, {1700, 1710, 1650}, {1690, 1700, 1640});
  file.Add(rfdbuv);

  return file.bytes();
}

}  // namespace korvan::build
