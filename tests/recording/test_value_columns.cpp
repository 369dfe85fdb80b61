#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "export/text/column_text.hpp"
#include "recording/header_decoder.hpp"
#include "recording/sensor_family.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using build::Record;
using State = ColumnValue::State;
using Entry = std::array<std::uint8_t, kEntrySize>;

RecordSettings Decode(const Record& r) {
  const auto bytes = r.Bytes();
  return DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(bytes.data(), kHeaderSize), 0)
      .settings;
}

// An entry laid out by the recording builder: the first reading in bytes 0 and
// 1, the second in bytes 5 and 7.
Entry EntryOf(int first, int second = 0, std::uint8_t byte6 = 0) {
  build::Entry e;
  e.first = static_cast<std::int16_t>(first);
  e.second = static_cast<std::int16_t>(second);
  e.byte6 = byte6;
  e.hours = 0x12;
  const auto bytes = Record(0).AddEntry(e).Bytes();
  Entry entry{};
  std::copy_n(bytes.begin() + kEntryOffset, kEntrySize, entry.begin());
  return entry;
}

// The entry's value columns as the CSV prints them, each with its comma, then CR LF.
std::string Line(const RecordSettings& s, const Entry& entry) {
  const auto columns = ValueColumnsOf(s);
  TextBuffer out;
  for (std::size_t c = 0; c < columns->count(); ++c) {
    AppendColumn(out, columns->Value(ReadingOf(c, entry)), columns->notation);
  }
  out.CrLf();
  return out.str();
}

// The entry's values as numbers, one per column.
std::vector<ColumnValue> Values(const RecordSettings& s, const Entry& entry) {
  const auto columns = ValueColumnsOf(s);
  std::vector<ColumnValue> values;
  for (std::size_t c = 0; c < columns->count(); ++c) {
    values.push_back(columns->Value(ReadingOf(c, entry)));
  }
  return values;
}

std::string Line(const RecordSettings& s, int first, int second = 0) {
  return Line(s, EntryOf(first, second));
}

// A record's settings filled directly, for scales no header of the ten modes
// would normally carry.
RecordSettings Direct(std::int16_t mode, float countsPerDb, std::uint16_t zero = 0,
                      std::uint8_t options = 0) {
  RecordSettings s;
  s.SensorMode = mode;
  s.CountsPerDb = countsPerDb;
  s.ZeroDbCount = zero;
  s.Options = options;
  return s;
}

// The family table: each code's name, layout, notation, unit and limit (at
// scale code 0 and without attenuation).
TEST(ValueColumns, ModeTable) {
  struct Case {
    int code;
    std::string_view name;
    ColumnLayout layout;
    std::size_t bytesRead;
    Notation notation;
    std::string_view unit;
    std::optional<double> limit;
  };
  const Case cases[] = {
      {0, "ESD_CDM", ColumnLayout::Esd, 5, Notation::Integer, "V", {}},
      {1, "ESD_MM", ColumnLayout::Esd, 5, Notation::Integer, "V", {}},
      {2, "ESD_HBM", ColumnLayout::Esd, 5, Notation::Integer, "V", {}},
      {3, "ESD_RAW", ColumnLayout::Esd, 5, Notation::Fixed, "V", {}},
      {-128, "ESD_20kV_CDM", ColumnLayout::Esd, 5, Notation::Integer, "V", {}},
      {-125, "ESD_20kV_RAW", ColumnLayout::Esd, 5, Notation::Fixed, "V", {}},
      {7, "EMI_EF", ColumnLayout::PeakAverage, 8, Notation::Fixed, "V/m", 20.0},
      {8, "EMI_PD", ColumnLayout::PeakAverage, 8, Notation::Exponent, "W/m\xC2\xB2", 1.07},
      {9, "EMI_EIRP", ColumnLayout::PeakAverage, 8, Notation::Fixed, "W", 5600.0},
      {10, "RF", ColumnLayout::PeakAverage, 8, Notation::Fixed, "mV", 224.0},
  };
  std::size_t modes = 0;
  for (const SensorFamily* family : SensorFamilies()) modes += family->modes.size();
  EXPECT_EQ(modes, std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto code = static_cast<std::int16_t>(c.code);
    EXPECT_EQ(SensorModeName(code), c.name);
    const auto columns = ValueColumnsOf(Direct(code, 10.0F));
    ASSERT_TRUE(columns.has_value());
    EXPECT_EQ(columns->layout, c.layout);
    EXPECT_EQ(EntryBytesRead(columns->layout), c.bytesRead);
    EXPECT_EQ(columns->notation, c.notation);
    EXPECT_EQ(columns->unit, c.unit);
    EXPECT_EQ(columns->limit, c.limit);
    if (c.layout == ColumnLayout::Esd) {
      EXPECT_EQ(columns->count(), 1U);
      EXPECT_EQ(columns->name(0), "Value");
    } else {
      EXPECT_EQ(columns->count(), 2U);
      EXPECT_EQ(columns->name(0), "Peak");
      EXPECT_EQ(columns->name(1), "Average");
    }
  }
  for (const int code : {4, 5, 6, 11, 127, -1, -126, -127}) {
    EXPECT_FALSE(ValueColumnsOf(Direct(static_cast<std::int16_t>(code), 10.0F))) << code;
    EXPECT_EQ(SensorModeName(static_cast<std::int16_t>(code)), std::nullopt) << code;
  }
}

TEST(ValueColumns, OverflowIsStrictlyAboveTheLimit) {
  const auto at = Limited(20.0, 20.0);
  EXPECT_EQ(at.state, State::Number);
  EXPECT_EQ(at.value, 20.0);
  const auto above = Limited(std::nextafter(1.07, 2.0), 1.07);
  EXPECT_EQ(above.state, State::Overflow);
  EXPECT_EQ(above.value, 1.07);
  EXPECT_EQ(Limited(std::numeric_limits<double>::infinity(), 0.0).state, State::Overflow);
  EXPECT_EQ(Limited(std::nextafter(0.0, -1.0), 0.0).state, State::Number);
  EXPECT_EQ(Limited(1e300, std::nullopt).state, State::Number);
  // Beyond a double, where no limit takes it: infinite, and so printed.
  const auto infinite = Limited(std::numeric_limits<double>::infinity(), std::nullopt);
  EXPECT_EQ(infinite.state, State::Infinite);
  EXPECT_TRUE(std::isinf(infinite.value));
}

// ---------------------------------------------------------------- ESD family

constexpr std::array<std::uint16_t, 10> kCounts{1100, 1250, 1400, 1600, 1760,
                                                1850, 1910, 2110, 2200, 2260};

TEST(EsdColumns, LevelModesPrintWholeVolts) {
  for (const std::int8_t mode : std::initializer_list<std::int8_t>{0, 1, 2}) {
    const auto s = Decode(Record(mode).Levels(3000, 2000).Calibration(kCounts));
    EXPECT_EQ(Line(s, 1285), " 12,\r\n") << int{mode};
    EXPECT_EQ(Line(s, 1100), "  5,\r\n");
    EXPECT_EQ(Line(s, 1), "  0,\r\n");
    EXPECT_EQ(Line(s, 2260), "999,\r\n");
  }
  const auto local = Decode(Record(-128).Levels(3000, 2000).Distance(30.0F));
  EXPECT_EQ(Line(local, 3000), "20000,\r\n");
  EXPECT_EQ(Line(local, 1000), "454,\r\n");
  // Only bytes 0 and 1 are read: the rest of the entry changes nothing.
  EXPECT_EQ(Line(local, EntryOf(1000, 12345, 0xFF)), "454,\r\n");

  const auto values = Values(local, EntryOf(3000));
  ASSERT_EQ(values.size(), 1U);
  EXPECT_EQ(values[0].state, State::Number);
  EXPECT_EQ(values[0].value, 20000.0);
}

TEST(EsdColumns, RawModesTable) {
  // 100 counts per dB, 0 dB at 1000.
  const auto raw = Decode(Record(3).Levels(5000, 3000));
  const auto twentyKv = Decode(Record(-125).Levels(5000, 3000));
  ASSERT_EQ(raw.CountsPerDb, 100.0F);
  ASSERT_EQ(raw.ZeroDbCount, 1000);
  struct Case {
    int d;
    const char* raw;
    const char* twentyKv;
  };
  // clang-format off
  const Case cases[] = {
      {0, "0.015", "0.100"},
      {2000, "0.150", "1.000"},    // 20 dB
      {5990, "14.828", "98.855"},
      {5999, "14.983", "99.885"},  // just below 99.9: unchanged
      {6000, "15.000", "99.990"},  // 60 dB: v would be 100, capped
      {-3000, "0.000", "0.003"},
      {-1100, "0.004", "0.028"},   // the word 0xFF9C is -100
      // Where the stores decide the last digit: the ratio y rounded to single
      // (81.190 and 30.275 unrounded), the volts v rounded to single (2.649),
      // the factor a double (119.286 as a float).
      {2846, "0.397", "2.648"},
      {5819, "12.178", "81.189"},
      {6610, "30.276", "99.990"},
      {7801, "119.287", "99.990"},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(Line(raw, 1000 + c.d), std::string(c.raw) + ",\r\n") << c.d;
    EXPECT_EQ(Line(twentyKv, 1000 + c.d), std::string(c.twentyKv) + ",\r\n") << c.d;
  }
  // The cap is 99.99 as a float.
  EXPECT_EQ(Values(twentyKv, EntryOf(7000))[0].value, static_cast<double>(99.99F));
}

TEST(EsdColumns, RawValuesBeyondSinglePrecision) {
  // One count per dB, 0 dB at 0: the decade value is reading / 20. At 770 the
  // ratio 10^38.5 still fits a float; at 771 it is infinite.
  const auto raw = Direct(3, 1.0F);
  const auto twentyKv = Direct(-125, 1.0F);
  EXPECT_EQ(Line(raw, 770), "4743416710391610684542907737383632896.000,\r\n");
  EXPECT_EQ(Line(raw, 771), " inf,\r\n");
  EXPECT_EQ(Line(twentyKv, 770), "99.990,\r\n");
  EXPECT_EQ(Line(twentyKv, 771), "99.990,\r\n");
  EXPECT_EQ(Line(twentyKv, 32767), "99.990,\r\n");
  const auto values = Values(raw, EntryOf(771));
  EXPECT_EQ(values[0].state, State::Infinite);
  EXPECT_TRUE(std::isinf(values[0].value));
}

// ------------------------------------------------------------ no slope at all

TEST(ValueColumns, NoDecibelSlopeWritesEmptyFields) {
  // Equal upper and lower level counts: CountsPerDb 0 in every mode.
  for (const SensorFamily* family : SensorFamilies()) {
    for (const SensorModeRow& info : family->modes) {
      const auto mode = static_cast<std::int8_t>(info.code);
      const auto s = Decode(Record(mode).Levels(2000, 2000).Calibration(kCounts).Options(1));
      ASSERT_EQ(s.CountsPerDb, 0.0F) << info.name;
      const bool esd = ValueColumnsOf(s)->layout == ColumnLayout::Esd;
      for (const int reading : {0, 1, 2000, 32767, -32768}) {
        const auto entry = EntryOf(reading, reading);
        EXPECT_EQ(Line(s, entry), esd ? ",\r\n" : ",,\r\n") << info.name << " " << reading;
        const auto values = Values(s, entry);
        EXPECT_EQ(values.size(), esd ? 1U : 2U);
        for (const ColumnValue& v : values) EXPECT_EQ(v.state, State::None) << info.name;
      }
    }
  }
}

// ------------------------------------------------------------ EMI family

// 10 counts per dB, 0 dB at 1000.
RecordSettings Emi(std::int8_t mode, std::uint8_t options = 0, std::int8_t correction = 0) {
  return Decode(Record(mode).Levels(1269, 769).Options(options).LevelCorrection(correction));
}

TEST(EmiColumns, FieldStrengthExample) {
  const auto s = Emi(7);
  ASSERT_EQ(s.CountsPerDb, 10.0F);
  ASSERT_EQ(s.ZeroDbCount, 1000);
  EXPECT_EQ(Line(s, 1131, 931), "1.000,0.100,\r\n");
  // Any non-zero scale code is dBµV/m.
  for (const std::uint8_t options : std::initializer_list<std::uint8_t>{1, 2, 255}) {
    EXPECT_EQ(Line(Emi(7, options), 1131, 931), "120.000,100.000,\r\n") << int{options};
    EXPECT_EQ(ValueColumnsOf(Emi(7, options))->limit, 147.0);
    EXPECT_EQ(ValueColumnsOf(Emi(7, options))->unit, "dB\xC2\xB5V/m");
  }
}

TEST(EmiColumns, FieldStrengthLines) {
  struct Case {
    RecordSettings settings;
    Entry entry;
    const char* line;
  };
  const Case cases[] = {
      // 40.1 dB above zero is 147.0 dBµV/m exactly: the limit is a number.
      {Emi(7, 1), EntryOf(1401, 1401), "147.000,147.000,\r\n"},
      {Emi(7, 1), EntryOf(1402, 1401), "Overflow,147.000,\r\n"},
      {Emi(7, 1), EntryOf(1401, 1402), "147.000,Overflow,\r\n"},
      {Emi(7, 1), EntryOf(1402, 1402), "Overflow,Overflow,\r\n"},
      // Byte 6 takes no part; bytes 7 and 5 of 0xFF make the average -1.
      {Emi(7, 1), EntryOf(1131, 931, 0xA5), "120.000,100.000,\r\n"},
      {Emi(7, 1), EntryOf(1131, -1), "120.000,6.800,\r\n"},
      // A correction of -2 steps takes 1 dB off both, at either scale.
      {Emi(7, 0, -2), EntryOf(1131, 931), "0.891,0.089,\r\n"},
      {Emi(7, 1, -2), EntryOf(1131, 931), "119.000,99.000,\r\n"},
      // Step 3 stored once: storing after the addition too would give -0.000.
      {Emi(7, 1, -128), EntryOf(571, 1000), "0.000,42.900,\r\n"},
      // Powers of ten beyond a double: infinite (above the limit) and 0.
      {Direct(7, 0.02F), EntryOf(32767, -32768), "Overflow,0.000,\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.settings, c.entry), c.line);

  const auto values = Values(Emi(7), EntryOf(1131, 2000));
  ASSERT_EQ(values.size(), 2U);
  EXPECT_EQ(values[0].state, State::Number);
  EXPECT_EQ(values[0].value, 1.0);
  EXPECT_EQ(values[1].state, State::Overflow);
  EXPECT_EQ(values[1].value, 20.0);
}

TEST(EmiColumns, PowerDensity) {
  auto near20 = Direct(8, 100.0F);  // 39.12 dB above zero: 19.9986 V/m
  auto near20_1 = Direct(8, 1000.0F);
  near20_1.LevelCorrection = 78;  // 146.064 dBµV/m: 20.1002 V/m, 1.0717 W/m²
  struct Case {
    RecordSettings settings;
    Entry entry;
    const char* line;
  };
  const Case cases[] = {
      {Emi(8), EntryOf(1131, 931), "2.653e-03,2.653e-05,\r\n"},        // 1 V/m, 0.1 V/m
      {Emi(8, 0x55), EntryOf(1131, 931), "2.653e-03,2.653e-05,\r\n"},  // Options unused
      {near20, EntryOf(3912, 0), "1.061e+00,1.299e-04,\r\n"},
      {near20_1, EntryOf(164, 0), "Overflow,1.032e+00,\r\n"},
      {near20_1, EntryOf(0, 164), "1.032e+00,Overflow,\r\n"},
      {Direct(8, 0.02F), EntryOf(32767, -32768), "Overflow,0.000e+00,\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.settings, c.entry), c.line);

  const auto values = Values(near20_1, EntryOf(164, 0));
  EXPECT_EQ(values[0].state, State::Overflow);
  EXPECT_EQ(values[0].value, 1.07);
}

TEST(EmiColumns, Eirp) {
  struct Case {
    RecordSettings settings;
    Entry entry;
    const char* line;
  };
  const Case cases[] = {
      {Emi(9, 12), EntryOf(1331, 1131), "30.000,0.300,\r\n"},   // 3 m: 10 V/m, 1 V/m
      {Emi(9, 4), EntryOf(1131, 1331), "0.033,3.333,\r\n"},     // 1 m
      {Emi(9, 0xFC), EntryOf(1131, 1331), "0.033,3.333,\r\n"},  // -1 m: squared away
      {Emi(9, 0), EntryOf(1331, -32768), "0.000,0.000,\r\n"},
      // Distance 0 gives 0 even for an infinite field strength.
      {Direct(9, 0.02F, 0, 0), EntryOf(32767, 32767), "0.000,0.000,\r\n"},
      {Direct(9, 0.02F, 0, 4), EntryOf(32767, -32768), "Overflow,0.000,\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.settings, c.entry), c.line);
}

// ------------------------------------------------------------ RF

// 10 counts per dB, 0 dBm at 1300.
RecordSettings Rf(std::uint8_t scale, std::int8_t attenuation = 0, std::int8_t correction = 0) {
  return Decode(Record(10)
                    .Levels(1100, 1000)
                    .Options(scale)
                    .Attenuation(attenuation)
                    .LevelCorrection(correction));
}

TEST(RfColumns, ScalesAndLimits) {
  ASSERT_EQ(Rf(0).CountsPerDb, 10.0F);
  ASSERT_EQ(Rf(0).ZeroDbCount, 1300);
  struct Case {
    std::uint8_t scale;
    std::int8_t attenuation;
    int peak, average;
    const char* line;
  };
  const Case cases[] = {
      {0, 0, 1300, 1300, "223.615,223.615,\r\n"},     // 0 dBm
      {0, 0, 1301, 1300, "Overflow,223.615,\r\n"},    // 0.1 dBm: 226.204 above 224
      {0, 20, 1300, 1301, "2236.145,Overflow,\r\n"},  // 2262.039 above 2240
      {0, 10, 1300, 1301, "223.615,226.204,\r\n"},    // only 20 multiplies; limit 2240
      {1, 0, 1300, 1301, "106.900,107.000,\r\n"},     // 107.0 is the limit itself
      {1, 0, 1300, 1302, "106.900,Overflow,\r\n"},
      {1, 20, 1300, 1301, "126.900,127.000,\r\n"},
      {1, -10, 1300, 1402, "96.900,107.100,\r\n"},  // 10 dB off, limit 127
      {2, 0, 1300, 1295, "0.000,-0.500,\r\n"},
      {2, 0, 1301, 1300, "Overflow,0.000,\r\n"},
      {2, 20, 1301, 1300, "Overflow,20.000,\r\n"},
      // Scale codes 3 to 255: the level in dBm, never "Overflow".
      {3, 0, 32767, 1300, "3146.700,0.000,\r\n"},
      {255, 20, 32767, 1290, "3146.700,-1.000,\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Line(Rf(c.scale, c.attenuation), c.peak, c.average), c.line)
        << int{c.scale} << " " << int{c.attenuation};
  }
  EXPECT_EQ(ValueColumnsOf(Rf(3))->limit, std::nullopt);
  EXPECT_EQ(ValueColumnsOf(Rf(2, 20))->limit, 20.0);
  EXPECT_EQ(ValueColumnsOf(Rf(1))->unit, "dB\xC2\xB5V");
  // LevelCorrection plays no part in RF.
  EXPECT_EQ(Line(Rf(1, 0, 40), 1300, 1301), "106.900,107.000,\r\n");
  // (106.9 + L) + Attenuation is one extended expression, stored once: with L =
  // -2.0875 (80 counts per dB) and -56 dB it prints 48.813, where rounding the
  // inner sum to a double first would print 48.812.
  const RecordSettings eighty = Decode(Record(10).Levels(2000, 1200).Options(1).Attenuation(-56));
  ASSERT_EQ(eighty.CountsPerDb, 80.0F);
  ASSERT_EQ(eighty.ZeroDbCount, 3600);
  EXPECT_EQ(Line(eighty, 3433, 3433), "48.813,48.813,\r\n");
  // Powers of ten beyond a double on the mV scale.
  EXPECT_EQ(Line(Direct(10, 0.1F), 32767, -32768), "Overflow,0.000,\r\n");
}

}  // namespace
}  // namespace korvan
