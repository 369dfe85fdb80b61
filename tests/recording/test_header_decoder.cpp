#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "recording/header_decoder.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using build::Record;

DecodedHeader Decode(const Record& r, std::int32_t recordCount = 0) {
  const auto bytes = r.Bytes();
  return DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(bytes.data(), kHeaderSize),
                      recordCount);
}

TEST(HeaderDecoder, TwentyKvWorkedExample) {
  Record r(-128);
  r.EventCount(123).Date(0x25, 0x12, 0x25).StartTime(0x00, 0x30, 0x14).Distance(30.0F);
  r.Options(0x80).Chars(33, "2000");
  const auto d = Decode(r);
  EXPECT_EQ(d.line,
            "00001.   Tolal Events=0000123   Date :25/12/05   Start Record Time  14:30:00         "
            "//  ESD Sensor 20kV; CDM model;   Distance= 0.3m; cdm filter off; Remote  Antenna; "
            "Reference=2000 V;");
  EXPECT_EQ(d.line.size(), 185U);
  EXPECT_TRUE(d.settings.RemoteAntenna);
  EXPECT_EQ(d.settings.EventCount, 123U);
  EXPECT_EQ(d.settings.SensorMode, -128);
}

TEST(HeaderDecoder, RfWorkedExample) {
  Record r(10);
  r.EventCount(42).Date(0x07, 0x04, 0x27).StartTime(0x05, 0x59, 0x71).Attenuation(20);
  r.Options(2).Chars(33, "0060").Chars(41, "010");
  const auto d = Decode(r, 2);
  EXPECT_EQ(d.line,
            "00003.   Tolal Events=0000042   Date :04/07/07   Start Record Time  11:59:05pm    "
            "//  RF    Sensor;ATT; dBm   scale; Record Interval=0060 sec; Averaging Time=010 sec;");
  EXPECT_EQ(d.line.size(), 166U);
  EXPECT_TRUE(d.settings.TwelveHourFlag);
  EXPECT_TRUE(d.settings.PmFlag);
  EXPECT_EQ(d.settings.StartTime[2], 0x11);
  EXPECT_EQ(d.settings.Attenuation, 20);
}

// The date and time part of the line, between "Date :" and "//".
std::string DateAndTime(const DecodedHeader& d) {
  const auto from = d.line.find("Date :");
  return d.line.substr(from, d.line.find("//") - from);
}

TEST(HeaderDecoder, DateAndTimeForms) {
  struct Case {
    std::uint8_t day, month, year, s, m, h;
    const char* text;
  } cases[] = {
      {0x31, 0x12, 0x45, 0x00, 0x00, 0x71, "Date :12/31/25   Start Record Time  11:00:00pm    "},
      {0x01, 0x02, 0x45, 0x00, 0x00, 0x52, "Date :02/01/25   Start Record Time  12:00:00am    "},
      {0x01, 0x02, 0x45, 0x09, 0x08, 0x23, "Date :01/02/25   Start Record Time  23:08:09         "},
      {0x01, 0x02, 0x20, 0, 0, 0, "Date :01/02/00   Start Record Time  00:00:00         "},
      {0x01, 0x02, 0x99, 0, 0, 0, "Date :01/02/79   Start Record Time  00:00:00         "},
      // Below 0x20 the year wraps into 0..99 instead of printing 65535.
      {0x01, 0x02, 0x19, 0, 0, 0, "Date :01/02/99   Start Record Time  00:00:00         "},
      {0x01, 0x02, 0x00, 0, 0, 0, "Date :01/02/80   Start Record Time  00:00:00         "},
      // Nibbles above 9 print as 10..15, the top bit included.
      {0xA5, 0xFF, 0xFF, 0xA5, 0x9F, 0x80,
       "Date :105/1515/145   Start Record Time  80:915:105         "},
  };
  for (const auto& c : cases) {
    Record r(0);
    r.Date(c.day, c.month, c.year).StartTime(c.s, c.m, c.h);
    EXPECT_EQ(DateAndTime(Decode(r)), c.text) << c.text;
  }
}

// The sensor part of the line: what follows "    //  ".
std::string SensorPart(const DecodedHeader& d) {
  return d.line.substr(d.line.find("//  ") + 4);
}

TEST(HeaderDecoder, SensorParts) {
  struct Case {
    Record record;
    std::string text;
  };
  const Case cases[] = {
      {Record(0).Distance(1.25F).Options(0x01).Chars(34, "500"),
       "ESD Sensor; CDM model;   Distance= 1.2\"; cdm filter on; Local   Antenna; Reference=500 "
       "V;"},
      {Record(1).Distance(12.5F).Options(0x80).Chars(34, "250"),
       "ESD Sensor; MM   model;   Distance=12.5\"; cdm filter off; Remote  Antenna; Reference=250 "
       "V;"},
      {Record(2).Chars(34, "1k0"),
       "ESD Sensor; HBM model;   Distance= 0.0\"; cdm filter off; Local   Antenna; Reference=1k0 "
       "V;"},
      {Record(3).Options(0x81).Chars(33, "12.50"),
       "ESD Sensor; RAW  input; cdm filter on; Remote  Antenna; Reference=12.50 V;"},
      {Record(-125).Chars(33, "20000"),
       "ESD Sensor 20kV; RAW  input; cdm filter off; Local   Antenna; Reference=20000 V;"},
      {Record(7).Options(0).Chars(33, "0060").Chars(41, "010"),
       "EMI  Sensor; EM field mode; V/m        scale; Record Interval=0060 sec; Averaging "
       "Time=010 sec;"},
      {Record(7)
           .Options(1)
           .Chars(33, "0060")
           .Chars(41, "010")
           .ReferenceFlag(1)
           .Chars(48, "ABCDEFGHIJ"),
       "EMI  Sensor; EM field mode; dB\xB5V/m scale; Record Interval=0060 sec; Averaging "
       "Time=010 sec; Reference =ABCDEFGH"},
      {Record(7).Options(2).Chars(33, "0060").Chars(41, "010"),
       "EMI  Sensor; EM field mode; Record Interval=0060 sec; Averaging Time=010 sec;"},
      {Record(8).Chars(33, "0060").Chars(41, "010"),
       "EMI  Sensor;Power Density mode; Values in W/m2; Record Interval=0060 sec; Averaging "
       "Time=010 sec;"},
      // The unit joins a reference text that ends in ';' ...
      {Record(8).Chars(33, "0060").Chars(41, "010").ReferenceFlag(1).Chars(48, "Bench 2 m;"),
       "EMI  Sensor;Power Density mode; Values in W/m2; Record Interval=0060 sec; Averaging "
       "Time=010 sec; Reference =Bench 2 mW/cm2;"},
      // ... and overwrites one that holds none.
      {Record(8).Chars(33, "0060").Chars(41, "010").ReferenceFlag(1).Chars(48, "Bench 2 m "),
       "EMI  Sensor;Power Density mode; Values in W/m2; Record Interval=0060 sec; Averaging "
       "Time=010 secW/cm2;"},
      {Record(9).Options(0xFC).Chars(33, "0060").Chars(41, "010"),
       "EMI  Sensor; EIRP mode; Values in W;   Distance=-1.00m; Record Interval=0060 sec; "
       "Averaging Time=010 sec;"},
      {Record(10).Options(0).Chars(33, "0060").Chars(41, "010"),
       "RF    Sensor; mV     scale; Record Interval=0060 sec; Averaging Time=010 sec;"},
      {Record(10)
           .Options(1)
           .Chars(33, "0060")
           .Chars(41, "010")
           .ReferenceFlag(1)
           .Chars(48, "Ref 1234XY"),
       "RF    Sensor; dB\xB5V scale; Record Interval=0060 sec; Averaging Time=010 sec; Reference "
       "=Ref 1234"},
      {Record(10).Options(3).Attenuation(-10).Chars(33, "0060").Chars(41, "010"),
       "RF    Sensor;ATT; Record Interval=0060 sec; Averaging Time=010 sec;"},
      {Record(5), ""},
      {Record(11), ""},
      {Record(-1), ""},
  };
  for (const auto& c : cases) {
    const auto d = Decode(c.record);
    EXPECT_EQ(SensorPart(d), c.text);
    EXPECT_EQ(d.line.size(), 89U + c.text.size()) << "the length is the sum of the pieces";
  }
}

TEST(HeaderDecoder, NulBytesAreKeptAndCounted) {
  Record r(7);
  r.Chars(33, std::string("00\0"
                          "0",
                          4))
      .Chars(41, "010")
      .ReferenceFlag(1);
  const auto d = Decode(r);
  EXPECT_EQ(d.line.size(), 89U + 115U);  // eight NULs of the empty reference text included
  EXPECT_EQ(ListText(d.line).size(), 89U + 64U);
  EXPECT_EQ(d.line.back(), '\0');
}

TEST(HeaderDecoder, SixDigitNumberAndSignedEventCount) {
  Record r(0);
  r.EventCount(0xFFFFFFFF);
  const auto d = Decode(r, 99999);
  EXPECT_EQ(d.line.substr(0, 31), "100000.   Tolal Events=-000001 ");
  EXPECT_EQ(d.settings.EventCount, 0xFFFFFFFFU);
}

TEST(HeaderDecoder, NonFiniteDistancePrintsAsPrintf) {
  struct Case {
    float distance;
    std::int8_t mode;
    const char* piece;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 0, "   Distance= nan\";"},
      {-std::numeric_limits<float>::quiet_NaN(), 0, "   Distance=-nan\";"},
      {std::numeric_limits<float>::infinity(), 0, "   Distance= inf\";"},
      {-std::numeric_limits<float>::infinity(), -128, "   Distance=-inf"},
      {1e30F, -128, "   Distance=100000001504746"},
      {123456.0F, 0, "   Distance=123456.0\";"},
  };
  for (const auto& c : cases) {
    Record r(c.mode);
    r.Distance(c.distance);
    EXPECT_NE(Decode(r).line.find(c.piece), std::string::npos)
        << c.piece << " in " << Decode(r).line;
  }
}

TEST(HeaderDecoder, DecibelScaleByGroup) {
  struct Case {
    std::int8_t mode;
    std::uint16_t upper, lower;
    float countsPerDb;
    std::uint16_t zeroDb;
  } cases[] = {
      {0, 3000, 2000, 50.0F, 1000},    {-128, 3000, 2000, 50.0F, 1000},
      {5, 3000, 2000, 50.0F, 1000},  // an undefined code below 7 is in the ESD group
      {7, 1500, 1000, 10.0F, 1231},  // 1500 - trunc(269.897)
      {9, 1500, 1000, 10.0F, 1231},    {10, 2000, 1900, 10.0F, 2200},  // 3 × 2000 − 2 × 1900
      {0, 1000, 3000, -100.0F, 5000},                                  // 1000 + 4000
      {0, 0, 65535, -3276.75F, 65534},  // 0 - trunc(-131070) keeps the low 16 bits
      {10, 0, 65535, -6553.5F, 2},      // −131070 keeps the low 16 bits
  };
  for (const auto& c : cases) {
    Record r(c.mode);
    r.Levels(c.upper, c.lower);
    const auto s = Decode(r).settings;
    EXPECT_EQ(s.CountsPerDb, c.countsPerDb) << int{c.mode};
    EXPECT_EQ(s.ZeroDbCount, c.zeroDb) << int{c.mode} << " " << c.upper << " " << c.lower;
  }
  // Codes 11 and up leave the scale alone.
  Record r(11);
  r.Levels(3000, 2000);
  EXPECT_EQ(Decode(r).settings.CountsPerDb, 0.0F);
}

TEST(HeaderDecoder, PrecisionOfTheScale) {
  // The single-precision store decides: 7 × 0.05 is stored as 0.34999999, whose
  // product with 40 truncates to 13, not 14.
  Record r(0);
  r.Levels(7, 0);
  EXPECT_EQ(Decode(r).settings.ZeroDbCount, 7 - 13 + 65536);
  // EMI: 26.9897 as a double, 0.02 extended.
  Record emi(8);
  emi.Levels(1, 0);
  EXPECT_EQ(Decode(emi).settings.CountsPerDb, 0.02F);
  EXPECT_EQ(Decode(emi).settings.ZeroDbCount, 1);  // 1 − trunc(0.539794)
}

TEST(HeaderDecoder, SettingsFields) {
  Record r(-128);
  r.Calibration({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}).LevelCorrection(-3).Attenuation(-10);
  r.Distance(42.5F).Options(0x7F);
  const auto s = Decode(r).settings;
  EXPECT_EQ(s.CalibrationCounts[9], 10);
  EXPECT_EQ(s.LevelCorrection, -3);
  EXPECT_EQ(s.Attenuation, -10);
  EXPECT_EQ(s.Distance, 42.5F);
  EXPECT_FALSE(s.RemoteAntenna);
  EXPECT_EQ(s.Options, 0x7F);
  // The 20 kV raw mode leaves the antenna flag alone.
  EXPECT_FALSE(Decode(Record(-125).Options(0x80)).settings.RemoteAntenna);
}

}  // namespace
}  // namespace korvan
