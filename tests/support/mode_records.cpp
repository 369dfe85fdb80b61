#include "tests/support/mode_records.hpp"

namespace korvan::testing {

using build::Record;

std::uint8_t Bcd(int v) {
  return static_cast<std::uint8_t>((v / 10) * 16 + v % 10);
}

namespace {

// The hour byte of a time of day, in the 24-hour or the 12-hour form.
std::uint8_t Hours(int h, bool twelveHour) {
  if (!twelveHour) return Bcd(h);
  const int h12 = h % 12 == 0 ? 12 : h % 12;
  return static_cast<std::uint8_t>(0x40 | (h >= 12 ? 0x20 : 0) | Bcd(h12));
}

}  // namespace

build::Record& AddEntries(build::Record& r, int start, int step, const std::vector<int>& first,
                          const std::vector<int>& second, bool twelveHour) {
  for (std::size_t i = 0; i < first.size(); ++i) {
    const int t = (start + static_cast<int>(i) * step) % 86400;
    r.AddEntry({static_cast<std::int16_t>(first[i]), Bcd(t % 60), Bcd(t / 60 % 60),
                Hours(t / 3600, twelveHour),
                static_cast<std::int16_t>(i < second.size() ? second[i] : 0), 0});
  }
  return r;
}

std::vector<ModeCase> ModeCases() {
  const std::vector<int> esd{1, 1100, 1285, 1700, 2259, 2260, 3000, 0, -5, 32767};
  const std::vector<int> raw{-100, 1000, 1500, 1770, 1771, 5000, 14000, 32767};
  // 10 counts per dB, 0 dB at 1000: from far below zero to far above every limit.
  const std::vector<int> emiPeak{1131, 1331, 1401, 1402, 1464, 2000, 32767, -32768, 900};
  const std::vector<int> emiAverage{931, 1131, 1401, 1300, 1465, -1, 1402, 32767, 900};
  // 10 counts per dB, 0 dBm at 1300.
  const std::vector<int> rfPeak{1300, 1301, 1302, 1402, 32767, -32768, 1250, 1299};
  const std::vector<int> rfAverage{1300, 1300, 1301, 1302, 1290, 32767, -32768, 1301};

  std::vector<ModeCase> cases;
  const auto add = [&cases](std::string what, Record r) {
    cases.push_back({std::move(what), std::move(r)});
  };
  Record cdm(0);
  cdm.Calibration(kCalibrationCounts).Levels(3000, 2000).Distance(1.5F);
  add("ESD_CDM, 12-hour times across midnight",
      AddEntries(cdm, 23 * 3600 + 59 * 60 + 40, 3, esd, {}, true));
  Record mm(1);
  mm.Calibration(kCalibrationCounts).Levels(3000, 2000).Distance(0.5F);
  add("ESD_MM, 12-hour times across noon", AddEntries(mm, 11 * 3600 + 59 * 60, 7, esd, {}, true));
  Record hbm(2);
  hbm.Calibration(kCalibrationCounts).Levels(3000, 2000).Distance(2.0F);
  add("ESD_HBM", AddEntries(hbm, 23 * 3600 + 59 * 60 + 50, 4, esd));
  Record cdm20(-128);
  cdm20.Levels(3000, 2000).Distance(30.0F).Options(0x80);
  add("ESD_20kV_CDM", AddEntries(cdm20, 3600, 1, {1, 500, 1000, 2000, 3000, 31508, -1}));
  Record esdRaw(3);
  esdRaw.Levels(5000, 3000);
  add("ESD_RAW", AddEntries(esdRaw, 13 * 3600, 2, raw));
  Record esdRawHuge(3);
  esdRawHuge.Levels(1040, 1020);  // one count per dB: beyond a float from 1771 on
  add("ESD_RAW up to infinity", AddEntries(esdRawHuge, 13 * 3600, 2, raw));
  Record raw20(-125);
  raw20.Levels(5000, 3000).Options(0x81);
  add("ESD_20kV_RAW", AddEntries(raw20, 8 * 3600, 3, raw));
  for (const std::uint8_t options : std::initializer_list<std::uint8_t>{0, 1}) {
    Record ef(7);
    ef.Levels(1269, 769).Options(options).LevelCorrection(-2);
    add("EMI_EF scale " + std::to_string(options),
        AddEntries(ef, 14 * 3600, 60, emiPeak, emiAverage));
  }
  Record pd(8);
  pd.Levels(1269, 769);
  add("EMI_PD", AddEntries(pd, 9 * 3600, 60, emiPeak, emiAverage));
  Record eirp(9);
  eirp.Levels(1269, 769).Options(12);
  add("EMI_EIRP", AddEntries(eirp, 11 * 3600, 120, emiPeak, emiAverage));
  for (const std::uint8_t scale : std::initializer_list<std::uint8_t>{0, 1, 2, 3}) {
    for (const std::int8_t attenuation : std::initializer_list<std::int8_t>{0, 20}) {
      Record rf(10);
      rf.Levels(1100, 1000).Options(scale).Attenuation(attenuation);
      add("RF scale " + std::to_string(scale) + " attenuation " + std::to_string(attenuation),
          AddEntries(rf, 23 * 3600 + 59 * 60 + 5, 20, rfPeak, rfAverage, true));
    }
  }
  // Equal level counts: no decibel slope, every value field empty.
  for (const std::int8_t mode : std::initializer_list<std::int8_t>{0, 3, 7, 8, 10}) {
    Record flat(mode);
    flat.Levels(2000, 2000).Calibration(kCalibrationCounts);
    add("no slope, mode " + std::to_string(mode), AddEntries(flat, 600, 5, {1, 2000, 32767}));
  }
  return cases;
}

build::Record DensitiesDownToZero() {
  // -32768: 0 W/m²; -28084: 5e-324; -27690: 3.6e-320; 3000: the limit.
  const std::vector<int> cycle{-32768, -27690, 0, 1500, 2500, -28084, 3000};
  std::vector<int> peak;
  std::vector<int> average;
  for (std::size_t i = 0; i < 203; ++i) {
    peak.push_back(cycle[i % cycle.size()]);
    average.push_back(cycle[(i + 3) % cycle.size()]);
  }
  Record pd(8);
  pd.Levels(2366, 1892).LevelCorrection(-24).Options(40);
  return AddEntries(pd, 8 * 3600, 3, peak, average);
}

}  // namespace korvan::testing
