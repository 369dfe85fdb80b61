// The chart series of a record against the CSV of the same record: the same
// events, times and values, and the reduction of wide records to a minimum and
// a maximum per pixel column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/formats/tidy_csv/tidy_csv.hpp"
#include "export/views/record_series.hpp"
#include "tests/support/csv_values.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using build::Record;
using build::Recording;
using State = ColumnValue::State;
using testing::AddEntries;
using testing::Bcd;
using testing::CsvEvent;
using testing::CsvEvents;
using testing::ModeCases;
using testing::StepProgress;

constexpr auto& kCounts = testing::kCalibrationCounts;

constexpr double kDay = 86400;

struct Both {
  RecordSeries series;
  std::vector<CsvEvent> csv;
};

Both ReadBoth(const Record& r, std::size_t columns = 0) {
  Recording file;
  file.Add(r, 512);
  MemoryInput input(file.bytes());
  const ListedRecord listed{512, 1, 1};
  Both both;
  MemoryOutput out;
  NoProgress quiet;
  EXPECT_EQ(WriteFixedCsv(input, listed, out, quiet).status, ExportStatus::Complete);
  both.csv = CsvEvents(out.text());
  StepProgress steps;
  both.series = ReadRecordSeries(input, listed, columns, steps);
  return both;
}

// Every entry as its own point, matching its CSV line: the number, the time of
// day (each step forward by less than a day, so that an earlier time is the next
// day), and the value to the precision the CSV prints.
void ExpectMatchesCsv(const Both& b, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(b.csv.empty());
  ASSERT_EQ(b.series.count, b.csv.front().fields.size());
  EXPECT_EQ(b.series.entries(), b.csv.size());
  for (std::size_t s = 0; s < b.series.count; ++s) {
    const auto& points = b.series.series[s];
    ASSERT_EQ(points.size(), b.csv.size());
    double previous = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const SeriesPoint& p = points[i];
      const CsvEvent& e = b.csv[i];
      SCOPED_TRACE("event " + std::to_string(e.number) + " " + e.time + " '" + e.fields[s].text +
                   "'");
      EXPECT_EQ(p.eventNumber, e.number);
      EXPECT_EQ(std::fmod(p.seconds, kDay), e.timeOfDay);
      EXPECT_GE(p.seconds, previous);
      EXPECT_LT(p.seconds - previous, kDay);  // the first point: within the first day
      previous = p.seconds;
      ASSERT_EQ(p.value.state, e.fields[s].state);
      if (p.value.state == State::Overflow) {
        ASSERT_TRUE(b.series.limit.has_value());
        EXPECT_EQ(p.value.value, *b.series.limit);
      } else if (p.value.state == State::Number || p.value.state == State::Infinite) {
        EXPECT_TRUE(PrintsAs(p.value.value, e.fields[s])) << p.value.value;
      }
    }
  }
}

// ------------------------------------------------------------ every mode

TEST(RecordSeries, EveryModeMatchesTheCsvOfTheSameRecord) {
  for (const auto& c : ModeCases()) {
    const Both b = ReadBoth(c.record);
    ExpectMatchesCsv(b, c.what);
    EXPECT_EQ(b.series.result.status, ExportStatus::Complete) << c.what;
  }
}

// The record's entries over and over up to n entries, each column's reading
// taken from a different entry in turn, so that every reading meets others.
Record Longer(const Record& r, std::uint32_t n) {
  const auto bytes = r.Bytes();
  const std::size_t first = kEntryOffset;
  const std::size_t have = (bytes.size() - first) / kEntrySize;
  Record longer = r;
  for (std::size_t k = have; k < n; ++k) {
    const std::size_t from = first + kEntrySize * (k % have);
    const std::size_t other = first + kEntrySize * ((k * 7 + k / have) % have);
    const std::size_t to = first + kEntrySize * k;
    for (const std::size_t j : {0U, 1U, 2U, 3U, 4U}) longer.Byte(to + j, bytes[from + j]);
    for (const std::size_t j : {5U, 6U, 7U}) longer.Byte(to + j, bytes[other + j]);
  }
  return longer.EventCount(n);
}

TEST(RecordSeries, LongRecordsOfEveryModeMatchTheCsv) {
  // From 16384 entries on, values are remembered by reading.
  for (const auto& c : ModeCases()) {
    ExpectMatchesCsv(ReadBoth(Longer(c.record, 20000)), c.what + ", 20000 entries");
  }
}

TEST(RecordSeries, CasesHoldOverflowInfinityAndEmptyValues) {
  // The table above is only worth something if it reaches these values.
  std::map<std::string, int> seen;
  for (const auto& c : ModeCases()) {
    for (const auto& e : ReadBoth(c.record).csv) {
      for (const auto& f : e.fields) {
        if (f.state == State::Overflow) ++seen["overflow"];
        if (f.state == State::None) ++seen["empty"];
        if (f.state == State::Infinite) ++seen["inf"];
        if (e.time.ends_with(" AM")) ++seen["am"];
        if (e.time.ends_with(" PM")) ++seen["pm"];
      }
    }
  }
  for (const char* kind : {"overflow", "empty", "inf", "am", "pm"}) {
    EXPECT_GT(seen[kind], 0) << kind;
  }
}

TEST(RecordSeries, ModeNameUnitAndLimit) {
  Record ef(7);
  ef.Levels(1269, 769).Options(1);
  const auto b = ReadBoth(AddEntries(ef, 0, 1, {1000}, {1000}));
  EXPECT_EQ(b.series.modeName, "EMI_EF");
  EXPECT_EQ(b.series.unit, "dB\xC2\xB5V/m");
  EXPECT_EQ(b.series.limit, 147.0);
  EXPECT_EQ(b.series.count, 2U);

  Record hbm(2);
  hbm.Calibration(kCounts).Levels(3000, 2000);
  const auto esd = ReadBoth(AddEntries(hbm, 0, 1, {1000}));
  EXPECT_EQ(esd.series.modeName, "ESD_HBM");
  EXPECT_EQ(esd.series.unit, "V");
  EXPECT_EQ(esd.series.limit, std::nullopt);
  EXPECT_EQ(esd.series.count, 1U);
  EXPECT_TRUE(esd.series.series[1].empty());
}

TEST(RecordSeries, UnknownModeHasNoSeries) {
  Recording file;
  file.Add(Record(5).EventCount(3), 512);
  MemoryInput input(file.bytes());
  StepProgress steps;
  const auto s = ReadRecordSeries(input, {512, 1, 1}, 100, steps);
  EXPECT_EQ(s.modeName, "RECORD");
  EXPECT_EQ(s.count, 0U);
  EXPECT_EQ(s.result.status, ExportStatus::UnknownMode);
}

// ------------------------------------------------------------ time of day

TEST(RecordSeries, TimesContinueIntoTheNextDay) {
  struct Case {
    std::string what;
    std::vector<std::array<std::uint8_t, 3>> times;  // seconds, minutes, hours bytes
    std::vector<double> seconds;
  };
  const Case cases[] = {
      {"24-hour midnight",
       {{0x50, 0x59, 0x23}, {0x58, 0x59, 0x23}, {0x02, 0x00, 0x00}, {0x06, 0x00, 0x00}},
       {86390, 86398, 86402, 86406}},
      // 12 AM is midnight, 12 PM noon.
      {"12-hour midnight",
       {{0x58, 0x59, 0x71}, {0x02, 0x00, 0x52}, {0x00, 0x00, 0x41}},
       {86398, 86402, 90000}},
      {"12-hour noon",
       {{0x59, 0x59, 0x51}, {0x00, 0x00, 0x72}, {0x00, 0x00, 0x61}},
       {43199, 43200, 46800}},
      // An equal time is the same day; every earlier time starts another day.
      {"two rollovers",
       {{0x00, 0x00, 0x12},
        {0x00, 0x00, 0x12},
        {0x00, 0x00, 0x11},
        {0x00, 0x00, 0x13},
        {0x00, 0x00, 0x01}},
       {43200, 43200, 39600 + kDay, 46800 + kDay, 3600 + 2 * kDay}},
  };
  for (const auto& c : cases) {
    Record r(2);
    r.Calibration(kCounts).Levels(3000, 2000);
    for (const auto& t : c.times) r.AddEntry({1200, t[0], t[1], t[2]});
    const auto b = ReadBoth(r);
    ExpectMatchesCsv(b, c.what);
    std::vector<double> seconds;
    for (const auto& p : b.series.series[0]) seconds.push_back(p.seconds);
    EXPECT_EQ(seconds, c.seconds) << c.what;
  }
}

// The chart's times are the tidy CSV's (and the workbook's, which share the
// one event clock) day for day, also where a time stamp is no time of day: such
// a stamp neither starts a day nor is one, and its event stands at the last
// time that was one.
TEST(RecordSeries, TimesAreTheTidyCsvsDayForDay) {
  struct Case {
    std::string what;
    std::vector<std::array<std::uint8_t, 3>> times;  // seconds, minutes, hours bytes
  };
  const Case cases[] = {
      {"minute 60 before the midnight",
       {{0x50, 0x59, 0x23}, {0x00, 0x60, 0x23}, {0x55, 0x59, 0x23}, {0x05, 0x00, 0x00}}},
      {"12-hour hour 0",
       {{0x00, 0x00, 0x71}, {0x00, 0x00, 0x40}, {0x00, 0x30, 0x71}, {0x00, 0x10, 0x52}}},
      {"the first stamp no time", {{0x00, 0x00, 0x24}, {0x00, 0x00, 0x10}, {0x00, 0x00, 0x09}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Record r(7);
    r.Levels(1269, 769).Options(1).Date(0x14, 0x03, 0x45);
    for (const auto& t : c.times) r.AddEntry({1100, t[0], t[1], t[2], 1050, 0});
    Recording file;
    file.Add(r, 512);
    MemoryInput input(file.bytes());
    MemoryOutput tidy;
    NoProgress quiet;
    ASSERT_EQ(ExportTidyRecord(input, {512, 1, 1}, tidy, quiet).status, ExportStatus::Complete);
    const RecordSeries series = ReadRecordSeries(input, {512, 1, 1}, 0, quiet);
    const auto lines = testing::CsvLines(tidy.text());
    ASSERT_EQ(lines.size(), 1 + 2 * c.times.size());
    ASSERT_EQ(series.series[0].size(), c.times.size());
    double previous = 0;
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      const SeriesPoint& p = series.series[0][i];
      // "1,EMI_EF,1,2025-03-14 23:59:50,peak,…": the fourth field.
      std::string time = lines[1 + 2 * i];
      for (int k = 0; k < 3; ++k) time = time.substr(time.find(',') + 1);
      time = time.substr(0, time.find(','));
      EXPECT_EQ(p.timed, !time.empty()) << i;
      if (p.timed) {
        const auto day = std::chrono::sys_days(std::chrono::year(2025) / 3 / 14) +
                         std::chrono::days(static_cast<int>(p.seconds / kDay));
        const auto t = static_cast<int>(std::fmod(p.seconds, kDay));
        char expected[32];
        const std::chrono::year_month_day ymd(day);
        std::snprintf(expected, sizeof expected, "%04d-%02u-%02u %02d:%02d:%02d",
                      static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                      static_cast<unsigned>(ymd.day()), t / 3600, t / 60 % 60, t % 60);
        EXPECT_EQ(time, expected) << i;
      } else {
        EXPECT_EQ(p.seconds, previous) << i;
      }
      previous = p.seconds;
    }
  }
}

// ------------------------------------------------------------ reduction

// A peak and average record of n entries: readings from a fixed pseudo-random
// walk, a few far above the limit, times one second apart from 23:50.
Record WideRecord(std::uint32_t n) {
  Record r(7);
  r.Levels(1269, 769).Options(1);  // limit 147 dBµV/m at reading 1401
  std::uint32_t x = 12345;
  for (std::uint32_t i = 0; i < n; ++i) {
    x = x * 1103515245U + 12345U;
    auto peak = static_cast<std::int16_t>(1000 + (x >> 16) % 380);
    if (i % 97 == 13) peak = 1500;  // overflow
    const auto average = static_cast<std::int16_t>(peak - 50 - static_cast<int>((x >> 8) % 40));
    const int t = static_cast<int>((23 * 3600 + 50 * 60 + i) % 86400);
    r.AddEntry({peak, Bcd(t % 60), Bcd(t / 60 % 60), Bcd(t / 3600), average, 0});
  }
  return r;
}

double Rank(const ColumnValue& v) {
  return v.state == State::Overflow ? HUGE_VAL : v.value;
}

TEST(RecordSeries, WideRecordKeepsTheLowestAndHighestOfEachColumn) {
  constexpr std::uint32_t kEntries = 1000;
  for (const std::size_t columns : {std::size_t{7}, std::size_t{100}, std::size_t{999}}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    const Both reduced = ReadBoth(WideRecord(kEntries), columns);
    const Both full = ReadBoth(WideRecord(kEntries), 0);
    ExpectMatchesCsv(full, "unreduced");
    EXPECT_EQ(reduced.series.entries(), kEntries);
    for (std::size_t s = 0; s < 2; ++s) {
      const auto& points = reduced.series.series[s];
      EXPECT_LE(points.size(), 2 * columns);
      // The entries of each column, as the full series has them.
      std::map<std::size_t, std::vector<SeriesPoint>> byColumn;
      for (const auto& p : full.series.series[s]) {
        byColumn[(p.eventNumber - 1) * columns / kEntries].push_back(p);
      }
      std::map<std::size_t, std::vector<SeriesPoint>> kept;
      for (const auto& p : points) kept[(p.eventNumber - 1) * columns / kEntries].push_back(p);
      ASSERT_EQ(kept.size(), columns);
      for (const auto& [column, entries] : byColumn) {
        const auto [low, high] = std::minmax_element(
            entries.begin(), entries.end(), [](const SeriesPoint& a, const SeriesPoint& b) {
              return Rank(a.value) < Rank(b.value);
            });
        const auto& k = kept[column];
        ASSERT_FALSE(k.empty()) << column;
        // The kept points are actual entries, in time order: the lowest and the highest.
        EXPECT_TRUE(std::is_sorted(k.begin(), k.end(), [](const auto& a, const auto& b) {
          return a.eventNumber < b.eventNumber;
        }));
        std::vector<double> ranks;
        for (const auto& p : k) {
          const auto& original = full.series.series[s][p.eventNumber - 1];
          EXPECT_EQ(p.seconds, original.seconds);
          EXPECT_EQ(p.value.state, original.value.state);
          EXPECT_EQ(p.value.value, original.value.value);
          ranks.push_back(Rank(p.value));
        }
        EXPECT_EQ(*std::min_element(ranks.begin(), ranks.end()), Rank(low->value)) << column;
        EXPECT_EQ(*std::max_element(ranks.begin(), ranks.end()), Rank(high->value)) << column;
        EXPECT_EQ(k.size(), Rank(low->value) == Rank(high->value) ? 1U : 2U) << column;
      }
    }
  }
}

// A reduced record's pixel columns, one after the other, each with the span and
// the tally of its entries; and each series' values over the whole record. Every
// mode, so that overflows, infinite and empty values are among them.
TEST(RecordSeries, WideRecordTalliesEachColumnAndCountsEveryValue) {
  for (const auto& c : ModeCases()) {
    for (const std::size_t columns : {std::size_t{1}, std::size_t{37}, std::size_t{1999}}) {
      const Record long_ = Longer(c.record, 2000 + static_cast<std::uint32_t>(c.what.size()));
      const Both full = ReadBoth(long_, 0);
      const Both reduced = ReadBoth(long_, columns);
      SCOPED_TRACE(c.what + ", " + std::to_string(columns) + " columns");
      EXPECT_TRUE(full.series.columns.empty());
      ASSERT_EQ(reduced.series.columns.size(), columns);
      std::uint32_t next = 1;
      for (std::size_t k = 0; k < columns; ++k) {
        const SeriesColumn& column = reduced.series.columns[k];
        SCOPED_TRACE("column " + std::to_string(k));
        ASSERT_EQ(column.firstEvent, next);
        ASSERT_GE(column.lastEvent, column.firstEvent);
        next = column.lastEvent + 1;
        const auto& points = full.series.series[0];
        EXPECT_EQ(column.firstSeconds, points[column.firstEvent - 1].seconds);
        EXPECT_EQ(column.lastSeconds, points[column.lastEvent - 1].seconds);
        for (std::size_t s = 0; s < full.series.count; ++s) {
          ValueTally expected;
          for (std::uint32_t e = column.firstEvent; e <= column.lastEvent; ++e) {
            expected.Add(full.series.series[s][e - 1].value);
          }
          const ValueTally& t = column.tally[s];
          EXPECT_EQ(t.numbers, expected.numbers);
          EXPECT_EQ(t.overflows, expected.overflows);
          EXPECT_EQ(t.infinite, expected.infinite);
          EXPECT_EQ(t.empty, expected.empty);
          EXPECT_EQ(t.sum, expected.sum);
          EXPECT_EQ(t.lowest, expected.lowest);
          EXPECT_EQ(t.highest, expected.highest);
          EXPECT_EQ(t.numbers + t.overflows + t.infinite + t.empty,
                    column.lastEvent - column.firstEvent + 1);
        }
      }
      EXPECT_EQ(next, reduced.series.entries() + 1);

      // The distribution: each value the full series holds, with its count.
      for (std::size_t s = 0; s < full.series.count; ++s) {
        std::map<std::pair<State, double>, std::uint32_t> expected;
        for (const SeriesPoint& p : full.series.series[s]) {
          ++expected[{p.value.state, p.value.state == State::None ? 0 : p.value.value}];
        }
        std::map<std::pair<State, double>, std::uint32_t> counted;
        const auto& distribution = reduced.series.distribution[s];
        for (const ValueCount& v : distribution) {
          EXPECT_EQ(counted.count({v.value.state, v.value.value}), 0U);  // each value once
          counted[{v.value.state, v.value.state == State::None ? 0 : v.value.value}] += v.count;
        }
        EXPECT_EQ(counted, expected);
        EXPECT_TRUE(std::is_sorted(distribution.begin(), distribution.end(),
                                   [](const ValueCount& a, const ValueCount& b) {
                                     return std::pair(a.value.state, a.value.value) <
                                            std::pair(b.value.state, b.value.value);
                                   }));
      }
    }
  }
}

TEST(RecordSeries, DateOfTheRecordsHeader) {
  Record dated = WideRecord(3);
  EXPECT_EQ(ReadBoth(dated.Date(0x29, 0x02, 0x44)).series.date, std::chrono::year(2024) / 2 / 29);
  EXPECT_EQ(ReadBoth(dated.Date(0x29, 0x02, 0x45)).series.date, std::nullopt);
}

TEST(RecordSeries, ReductionStartsAboveTheColumnCount) {
  const Both exact = ReadBoth(WideRecord(50), 50);
  ExpectMatchesCsv(exact, "as many entries as columns: every entry");
  const Both one = ReadBoth(WideRecord(51), 50);
  EXPECT_LT(one.series.series[0].size(), 51U * 2);
  EXPECT_EQ(one.series.entries(), 51U);
}

TEST(RecordSeries, WideRecordWithoutSlopeKeepsAGapInEveryColumn) {
  Record flat(10);
  flat.Levels(2000, 2000);
  std::vector<int> readings(500, 1300);
  const Both b = ReadBoth(AddEntries(flat, 0, 1, readings, readings), 20);
  for (std::size_t s = 0; s < 2; ++s) {
    const auto& points = b.series.series[s];
    ASSERT_EQ(points.size(), 20U);
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].value.state, State::None);
      EXPECT_EQ((points[i].eventNumber - 1) * 20 / 500, i);
    }
  }
}

// ------------------------------------------------------------ a range of a record

// A long record read whole into a few columns, and every entry of it as its
// own point to check a range read against.
struct LongRead {
  Recording file;
  RecordSeries reduced;
  RecordSeries full;
};

const LongRead& Long() {
  static const LongRead read = [] {
    LongRead r;
    r.file.Add(WideRecord(300'000).Date(0x14, 0x03, 0x45), 512);
    MemoryInput input(r.file.bytes());
    NoProgress quiet;
    r.reduced = ReadRecordSeries(input, {512, 1, 1}, 1000, quiet);
    r.full = ReadRecordSeries(input, {512, 1, 1}, 0, quiet);
    return r;
  }();
  return read;
}

// The entries between two times, found from the reduced read, are those whose
// points the full read has between them; read as a range of few entries they
// are every entry with its value and time, of many, the range's own columns
// with their tallies and distribution.
TEST(RecordSeries, RangeBetweenTwoTimesReadsItsEntries) {
  const LongRead& r = Long();
  MemoryInput input(r.file.bytes());
  const double start = r.full.series[0].front().seconds;
  struct Case {
    std::string what;
    double low, high;
  };
  const Case cases[] = {
      {"50 events in the middle", start + 123'456.5, start + 123'505.5},
      {"across midnight", kDay * 2 - 20, kDay * 2 + 20},
      {"one event", start + 7, start + 7},
      {"the first events", 0, start + 3},
      {"the last events", start + 299'990, start + 400'000},
      {"more than the columns", start + 10'000, start + 70'000},
      {"the whole record", 0, start + 400'000},
      {"after the record", start + 300'000, start + 301'000},
      {"before the record", 0, start - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& points = r.full.series[0];
    std::uint32_t first = 0;
    while (first < points.size() && points[first].seconds < c.low) ++first;
    std::uint32_t end = first;
    while (end < points.size() && points[end].seconds <= c.high) ++end;
    const EntryRange expected = first == end ? EntryRange{} : EntryRange{first, end};
    StepProgress steps;
    const EntryRange found = EntriesBetween(input, {512, 1, 1}, r.reduced, c.low, c.high, steps);
    EXPECT_EQ(found, expected);
    if (expected.empty()) continue;

    const RecordSeries range = ReadRecordRange(input, {512, 1, 1}, r.reduced, found, 1000, steps);
    EXPECT_EQ(range.result.status, ExportStatus::Complete);
    EXPECT_EQ(range.entries(), found.size());
    EXPECT_EQ(range.read, found);
    EXPECT_EQ(range.date, r.full.date);
    for (std::size_t s = 0; s < 2; ++s) {
      const auto& kept = range.series[s];
      if (found.size() <= 1000) {
        // Every entry, exactly as the full read has it.
        EXPECT_TRUE(range.columns.empty());
        ASSERT_EQ(kept.size(), found.size());
        for (std::size_t k = 0; k < kept.size(); ++k) {
          const SeriesPoint& want = r.full.series[s][found.first + k];
          EXPECT_EQ(kept[k].eventNumber, want.eventNumber);
          EXPECT_EQ(kept[k].seconds, want.seconds);
          EXPECT_EQ(kept[k].value.state, want.value.state);
          EXPECT_EQ(kept[k].value.value, want.value.value);
        }
        continue;
      }
      // Columns of the range alone, their tallies over its entries.
      ASSERT_EQ(range.columns.size(), 1000U);
      EXPECT_EQ(range.columns.front().firstEvent, found.first + 1);
      EXPECT_EQ(range.columns.back().lastEvent, found.end);
      ValueTally expectedTally;
      for (std::uint32_t e = found.first; e < found.end; ++e) {
        expectedTally.Add(r.full.series[s][e].value);
      }
      std::uint64_t numbers = 0;
      double highest = -HUGE_VAL;
      for (const SeriesColumn& column : range.columns) {
        numbers += column.tally[s].numbers;
        highest = std::max(highest, column.tally[s].highest);
      }
      EXPECT_EQ(numbers, expectedTally.numbers);
      EXPECT_EQ(highest, expectedTally.highest);
      std::uint64_t counted = 0;
      for (const ValueCount& v : range.distribution[s]) counted += v.count;
      EXPECT_EQ(counted, found.size());
      for (const SeriesPoint& p : kept) {
        EXPECT_EQ(p.seconds, r.full.series[s][p.eventNumber - 1].seconds);
        EXPECT_EQ(p.value.value, r.full.series[s][p.eventNumber - 1].value.value);
      }
    }
  }
}

// A range read stops as a whole read does, and a range past the entries of a
// record cut short ends CutShort with the entries present.
TEST(RecordSeries, RangeReadStopsAndEndsWhereTheFileEnds) {
  const LongRead& r = Long();
  MemoryInput input(r.file.bytes());
  StepProgress stop(100);
  const RecordSeries stopped =
      ReadRecordRange(input, {512, 1, 1}, r.reduced, {200'000, 200'500}, 0, stop);
  EXPECT_EQ(stopped.result.status, ExportStatus::Stopped);
  EXPECT_LT(stopped.entries(), 500U);

  Recording file;
  file.Add(WideRecord(10'000).EventCount(20'000), 512);
  MemoryInput cut(file.bytes());
  StepProgress steps;
  const RecordSeries whole = ReadRecordSeries(cut, {512, 1, 1}, 100, steps);
  const RecordSeries tail = ReadRecordRange(cut, {512, 1, 1}, whole, {9'000, 20'000}, 0, steps);
  EXPECT_EQ(tail.result.status, ExportStatus::CutShort);
  EXPECT_EQ(tail.entries(), 1'000U);
  EXPECT_EQ(tail.read, (EntryRange{9'000, 10'000}));
  EXPECT_EQ(tail.series[0].back().eventNumber, 10'000U);
}

// ------------------------------------------------------------ progress and its ends

TEST(RecordSeries, ProgressRunsToTheEntriesRead) {
  Recording file;
  file.Add(WideRecord(300), 512);
  MemoryInput input(file.bytes());
  StepProgress steps;
  const auto s = ReadRecordSeries(input, {512, 1, 1}, 10, steps);
  EXPECT_EQ(steps.maximum, 300);
  EXPECT_EQ(steps.last, 300);
  EXPECT_EQ(s.result.status, ExportStatus::Complete);
}

TEST(RecordSeries, StopKeepsWhatWasRead) {
  Recording file;
  file.Add(WideRecord(300), 512);
  MemoryInput input(file.bytes());
  StepProgress steps(120);
  const auto s = ReadRecordSeries(input, {512, 1, 1}, 0, steps);
  EXPECT_EQ(s.result.status, ExportStatus::Stopped);
  EXPECT_EQ(s.entries(), 120U);
  EXPECT_EQ(s.series[0].size(), 120U);
}

TEST(RecordSeries, RecordCutShortByTheEndOfTheFile) {
  Recording file;
  file.Add(WideRecord(10), 512);
  auto bytes = file.bytes();
  bytes.resize(512 + 96 + 8 * 6 + 5);  // the seventh entry's peak bytes and time stamp only
  MemoryInput input(bytes);
  StepProgress steps;
  const auto s = ReadRecordSeries(input, {512, 1, 1}, 0, steps);
  EXPECT_EQ(s.result.status, ExportStatus::CutShort);
  EXPECT_EQ(s.entries(), 6U);  // a peak and average entry needs all eight bytes
  EXPECT_EQ(s.result.EventCount, 10U);
}

}  // namespace
}  // namespace korvan
