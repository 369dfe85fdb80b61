// The tidy CSV against the fixed CSV and the chart's series of the same
// records: a row per value, each value the very double the CSV prints in a
// text no reader takes for an integer, each time the CSV's time of day on its
// real day (and its day count), RFC 4180 throughout.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/formats/tidy_csv/tidy_csv.hpp"
#include "export/views/record_series.hpp"
#include "recording/record_date.hpp"
#include "tests/support/csv_values.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

namespace chr = std::chrono;
using build::Record;
using build::Recording;
using testing::CsvEvents;
using testing::CsvLines;
using Bytes = std::vector<std::uint8_t>;

constexpr ListedRecord kListed{512, 1, 1};

Bytes FileOf(const Record& r) {
  Recording file;
  file.Add(r, 512);
  return file.bytes();
}

std::string Tidy(const Bytes& bytes, ExportResult* result = nullptr) {
  MemoryInput in(bytes);
  MemoryOutput out;
  NoProgress quiet;
  const ExportResult r = ExportTidyRecord(in, kListed, out, quiet);
  if (result != nullptr) *result = r;
  return out.text();
}

std::optional<chr::year_month_day> RecordDateOfHeader(const std::vector<std::uint8_t>& header) {
  return RecordDate(std::span<const std::uint8_t, kHeaderSize>(header.data(), kHeaderSize));
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (auto at = line.find(','); at != std::string::npos; at = line.find(',', from)) {
    fields.push_back(line.substr(from, at - from));
    from = at + 1;
  }
  fields.push_back(line.substr(from));
  return fields;
}

std::string TwoDigits(long long v) {
  return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

std::string TimeOfDay(long long secondsOfDay) {
  return TwoDigits(secondsOfDay / 3600) + ":" + TwoDigits(secondsOfDay / 60 % 60) + ":" +
         TwoDigits(secondsOfDay % 60);
}

// The date-time expected for a time of day on day `day` after the start:
// none without a calendar date.
std::string ExpectedTime(const std::optional<chr::year_month_day>& date, long long day,
                         long long secondsOfDay) {
  if (!date) return "";
  const chr::year_month_day d(chr::sys_days(*date) + chr::days(day));
  return std::to_string(static_cast<int>(d.year())) + "-" +
         TwoDigits(static_cast<unsigned>(d.month())) + "-" +
         TwoDigits(static_cast<unsigned>(d.day())) + " " + TimeOfDay(secondsOfDay);
}

// A record of every mode, undated (their date bytes are 0) and dated, and one
// long enough that its rows' texts are remembered by reading.
std::vector<testing::ModeCase> Cases() {
  std::vector<testing::ModeCase> cases = testing::ModeCases();
  const std::size_t undated = cases.size();
  for (std::size_t i = 0; i < undated; ++i) {
    testing::ModeCase dated = cases[i];
    dated.what += ", dated 31/12/2024";
    dated.record.Date(0x31, 0x12, 0x44);
    cases.push_back(std::move(dated));
  }
  Record longRaw(3);
  longRaw.Levels(5000, 3000).Date(0x28, 0x02, 0x44);
  std::vector<int> readings;
  for (int i = 0; i < 3000; ++i) readings.push_back(1000 + (i * 7919) % 13000);
  cases.push_back({"ESD_RAW, 3000 events over leap day's midnights",
                   testing::AddEntries(longRaw, 86000, 97, readings)});
  return cases;
}

TEST(TidyCsv, EveryValueIsARowThatReadsBackAsTheDoubleTheCsvPrints) {
  static constexpr const char* kStates[] = {"ok", "overflow", "infinite", "none"};
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = FileOf(c.record);
    MemoryInput in(bytes);
    MemoryOutput csv;
    NoProgress quiet;
    WriteFixedCsv(in, kListed, csv, quiet);
    const auto events = CsvEvents(csv.text());
    const RecordSeries series = ReadRecordSeries(in, kListed, 0, quiet);
    const auto header = c.record.Bytes();
    const auto date = RecordDateOfHeader(header);

    ExportResult result;
    const std::string tidy = Tidy(bytes, &result);
    EXPECT_EQ(result.status, ExportStatus::Complete);
    EXPECT_TRUE(tidy.ends_with("\r\n"));
    EXPECT_EQ(tidy.find('\n'), tidy.find("\r\n") + 1) << "CR LF line ends";
    const auto lines = CsvLines(tidy);
    ASSERT_EQ(lines.size(), 1 + events.size() * series.count);
    EXPECT_EQ(lines[0] + "\r\n", kTidyHeader);

    long long day = 0;
    double previous = -1;
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i].timeOfDay < previous) ++day;
      previous = events[i].timeOfDay;
      for (std::size_t s = 0; s < series.count; ++s) {
        const std::string& line = lines[1 + i * series.count + s];
        SCOPED_TRACE(line);
        const auto f = Split(line);
        ASSERT_EQ(f.size(), 11U);
        EXPECT_EQ(f[0], "1");
        EXPECT_EQ(f[1], series.modeName);
        EXPECT_EQ(f[2], std::to_string(i + 1));
        const auto secondsOfDay = static_cast<long long>(events[i].timeOfDay);
        EXPECT_EQ(f[3], ExpectedTime(date, day, secondsOfDay));
        EXPECT_EQ(f[8], std::to_string(day));
        EXPECT_EQ(f[9], TimeOfDay(secondsOfDay));
        EXPECT_EQ(f[10], "");
        EXPECT_EQ(f[4], series.count == 1 ? "value" : s == 0 ? "peak" : "average");
        EXPECT_EQ(f[6], series.unit);
        const ColumnValue& v = series.series[s][i].value;
        EXPECT_EQ(f[7], kStates[static_cast<std::size_t>(v.state)]);
        const testing::CsvField& printed = events[i].fields[s];
        EXPECT_EQ(v.state, printed.state);
        if (v.state == ColumnValue::State::Number || v.state == ColumnValue::State::Overflow) {
          double read = 0;
          const auto parsed = std::from_chars(f[5].data(), f[5].data() + f[5].size(), read);
          EXPECT_EQ(parsed.ptr, f[5].data() + f[5].size());
          EXPECT_NE(f[5].find_first_of(".e"), std::string::npos) << "never an integer's text";
          EXPECT_EQ(std::memcmp(&read, &v.value, sizeof read), 0) << "the same double";
          if (v.state == ColumnValue::State::Number) {
            EXPECT_TRUE(testing::PrintsAs(read, printed));
          } else {
            EXPECT_EQ(read, *series.limit);
          }
        } else {
          EXPECT_EQ(f[5], "") << "no number";
        }
      }
    }
  }
}

// The time columns of each event: time, day, time_of_day, bad_stamp.
TEST(TidyCsv, TimesOnTheirDaysOrWithoutThem) {
  using Times = std::array<std::string, 4>;
  struct Case {
    std::string what;
    std::array<std::uint8_t, 3> date;                 // day, month, year bytes
    std::vector<std::array<std::uint8_t, 3>> stamps;  // seconds, minutes, hours
    std::vector<Times> times;
  } cases[] = {
      {"12-hour times, dated, past midnight",
       {0x14, 0x03, 0x45},
       {{0x05, 0x59, 0x71}, {0x05, 0x00, 0x52}, {0x05, 0x00, 0x72}},
       {{"2025-03-14 23:59:05", "0", "23:59:05", ""},
        {"2025-03-15 00:00:05", "1", "00:00:05", ""},
        {"2025-03-15 12:00:05", "1", "12:00:05", ""}}},
      {"the end of a leap February",
       {0x28, 0x02, 0x44},
       {{0x00, 0x00, 0x23}, {0x00, 0x00, 0x01}, {0x00, 0x00, 0x00}},
       {{"2024-02-28 23:00:00", "0", "23:00:00", ""},
        {"2024-02-29 01:00:00", "1", "01:00:00", ""},
        {"2024-03-01 00:00:00", "2", "00:00:00", ""}}},
      {"no calendar date: no date-time, the days still counted past midnight",
       {0x31, 0x02, 0x45},
       {{0x52, 0x57, 0x23}, {0x51, 0x57, 0x00}, {0x10, 0x00, 0x00}, {0x59, 0x59, 0x23}},
       {{"", "0", "23:57:52", ""},
        {"", "1", "00:57:51", ""},
        {"", "2", "00:00:10", ""},
        {"", "2", "23:59:59", ""}}},
      {"stamps that are no time of day, in brackets; the days go on from the last time",
       {0x01, 0x01, 0x20},
       {{0x00, 0x00, 0x10},
        {0x00, 0x0A, 0x09},
        {0x00, 0x00, 0x0A},
        {0x00, 0x00, 0x40},
        {0x00, 0x00, 0x09}},
       {{"2000-01-01 10:00:00", "0", "10:00:00", ""},
        {"", "", "", "[9:010:00]"},
        {"", "", "", "[10:00:00]"},
        {"", "", "", "[0:00:00 AM]"},
        {"2000-01-02 09:00:00", "1", "09:00:00", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record r(0);
    r.Calibration(testing::kCalibrationCounts).Levels(3000, 2000);
    r.Date(c.date[0], c.date[1], c.date[2]);
    for (const auto& s : c.stamps) r.AddEntry({1700, s[0], s[1], s[2]});
    const auto lines = CsvLines(Tidy(FileOf(r)));
    ASSERT_EQ(lines.size(), 1 + c.times.size());
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      const auto f = Split(lines[1 + i]);
      ASSERT_EQ(f.size(), 11U) << lines[1 + i];
      EXPECT_EQ((Times{f[3], f[8], f[9], f[10]}), c.times[i]) << lines[1 + i];
    }
  }
}

// Raw volts past every scale (no limit in ESD_RAW), 1.5e13 V to 1.5e18 V:
// whole numbers, written with ".0" up to 15 digits and with an exponent from
// 16 on, also once the texts are remembered by reading.
TEST(TidyCsv, LongWholeNumbersHaveAnExponent) {
  for (const std::size_t events : {5U, 3000U}) {
    SCOPED_TRACE(events);
    Record r(3);
    r.Levels(1100, 1000).Date(0x14, 0x03, 0x45);
    std::vector<int> readings;
    for (std::size_t i = 0; i < events; ++i)
      readings.push_back(2400 + static_cast<int>(i % 6) * 100);
    testing::AddEntries(r, 0, 1, readings);
    const auto lines = CsvLines(Tidy(FileOf(r)));
    ASSERT_EQ(lines.size(), 1U + events);
    for (std::size_t i = 1; i <= 5; ++i) {
      const std::string value = Split(lines[i])[5];
      const double read = std::stod(value);
      EXPECT_EQ(read, std::trunc(read)) << lines[i];
      EXPECT_EQ(value.find("e+") != std::string::npos, read >= 1e15) << lines[i];
      EXPECT_EQ(value.ends_with(".0"), read < 1e15) << lines[i];
    }
  }
}

TEST(TidyCsv, AnUnknownModeHasTheHeaderAlone) {
  Record r(5);
  r.AddEntry({1, 0, 0, 0x10});
  ExportResult result;
  EXPECT_EQ(Tidy(FileOf(r), &result), kTidyHeader);
  EXPECT_EQ(result.status, ExportStatus::UnknownMode);
}

// Several records in one file: one header, each record's rows by its own list
// number and mode.
TEST(TidyCsv, RecordsFollowOneHeader) {
  Recording file;
  const auto rf =
      file.Add(Record(10).Levels(1100, 1000).Options(2).AddEntry({1000, 0, 0, 0x10, 990}));
  const auto cdm = file.Add(Record(0)
                                .Calibration(testing::kCalibrationCounts)
                                .Levels(3000, 2000)
                                .AddEntry({1700, 0, 0, 0x10}));
  MemoryInput in(file.bytes());
  MemoryOutput out;
  NoProgress quiet;
  TidyCsv tidy(out);
  EXPECT_EQ(tidy.Add(in, {static_cast<std::int32_t>(cdm), 1, 2}, quiet).status,
            ExportStatus::Complete);
  EXPECT_EQ(tidy.Add(in, {static_cast<std::int32_t>(rf), 2, 2}, quiet).status,
            ExportStatus::Complete);
  const auto lines = CsvLines(out.text());
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[1], "1,ESD_CDM,1,,value,81.0,V,ok,0,10:00:00,");
  EXPECT_TRUE(lines[2].starts_with("2,RF,1,,peak,")) << lines[2];
  EXPECT_TRUE(lines[2].ends_with(",0,10:00:00,")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with("2,RF,1,,average,")) << lines[3];
}

}  // namespace
}  // namespace korvan
