// The statistics of stretches of a record (a zoomed chart's range) against
// answers worked out here from the events generated: stretches inside a clock
// stride, across strides, beginning just after a midnight several days in and
// ending with the record, each with the event numbers and the days a walk
// from the start gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "export/views/record_series.hpp"
#include "export/views/stretch_statistics.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using State = ColumnValue::State;
constexpr ListedRecord kListed{512, 1, 1};
constexpr std::uint32_t kEvents = 2 * kClockStride + 1500;
constexpr int kStart = 20 * 3600;  // 20:00 on the start day
constexpr int kStep = 40;          // seconds between events

// One event as generated: its peak reading, and its seconds from the start
// day's midnight (-1: a stamp that is no time of day).
struct Event {
  int reading;
  std::int64_t seconds;
};

// An RF record on its dBm scale (reading r is (r − 1300) / 10 dBm, above 1300
// an overflow at the 0 dBm limit), dated 14 March 2025, an event every 40 s
// from 20:00 over four and a half days, now and then one without a time of day.
std::vector<Event> Events() {
  std::vector<Event> events;
  std::uint32_t x = 7;
  for (std::uint32_t i = 0; i < kEvents; ++i) {
    x = x * 1103515245U + 12345U;
    const int reading = 1100 + static_cast<int>((x >> 16) % 210);
    const bool untimed = i % 777 == 5;
    events.push_back({reading, untimed ? -1 : kStart + std::int64_t{kStep} * i});
  }
  return events;
}

std::vector<std::uint8_t> RecordingOf(const std::vector<Event>& events) {
  build::Record r(10);
  r.Levels(1100, 1000).Options(2).Attenuation(0).Date(0x14, 0x03, 0x45);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::int64_t t = kStart + std::int64_t{kStep} * static_cast<std::int64_t>(i);
    const int day = static_cast<int>(t % kSecondsPerDay);
    const bool untimed = events[i].seconds < 0;
    r.AddEntry({static_cast<std::int16_t>(events[i].reading), testing::Bcd(day % 60),
                testing::Bcd(day / 60 % 60),
                untimed ? std::uint8_t{0x99} : testing::Bcd(day / 3600), 1250, 0});
  }
  build::Recording file;
  file.Add(r, 512);
  return file.bytes();
}

double Dbm(int reading) {
  return (reading - 1300) / 10.0;
}
bool Overflow(int reading) {
  return reading > 1300;
}
// An overflow lies above every number.
double Rank(int reading) {
  return Overflow(reading) ? 1e9 : Dbm(reading);
}

// A percentile as spreadsheets' PERCENTILE takes it of the ordered readings:
// between the two about rank p × (n − 1), the higher where one is an overflow.
ColumnValue Percentile(std::vector<int> readings, std::size_t percent) {
  std::sort(readings.begin(), readings.end(), [](int a, int b) { return Rank(a) < Rank(b); });
  const std::size_t n = readings.size();
  const std::size_t low = percent * (n - 1) / 100;
  const double part = static_cast<double>(percent * (n - 1) % 100) / 100;
  const auto value = [](int r) {
    return Overflow(r) ? ColumnValue{State::Overflow, 0} : ColumnValue{State::Number, Dbm(r)};
  };
  if (part == 0) return value(readings[low]);
  const int a = readings[low];
  const int b = readings[low + 1];
  if (Overflow(a) || Overflow(b)) return value(b);
  return {State::Number, Dbm(a) + part * (Dbm(b) - Dbm(a))};
}

void ExpectValue(const ColumnValue& got, const ColumnValue& want) {
  EXPECT_EQ(got.state, want.state);
  EXPECT_NEAR(got.value, want.value, 1e-6);
}

TEST(StretchStatistics, CountsEachStretchAsAWalkFromTheStartTimesIt) {
  const std::vector<Event> events = Events();
  const std::vector<std::uint8_t> bytes = RecordingOf(events);
  MemoryInput in(bytes);
  NoProgress quiet;
  const RecordSeries whole = ReadRecordSeries(in, kListed, 1200, quiet);
  ASSERT_EQ(whole.entries(), kEvents);
  ASSERT_EQ(whole.clocks.size(), 3U);

  // The first event of the third day: its walk begins at a stride before it,
  // and the clock passes two midnights before it.
  std::uint32_t thirdDay = 0;
  while (events[thirdDay].seconds < 2 * kSecondsPerDay) ++thirdDay;
  ASSERT_GT(thirdDay % kClockStride, 0U);
  const EntryRange stretches[] = {
      {0, kEvents},                               // the whole record
      {kClockStride + 10, kClockStride + 200},    // inside a stride
      {thirdDay, thirdDay + kClockStride + 100},  // after a midnight, across a stride
      {kEvents - 7, kEvents},                     // the end of the record
      {kClockStride - 3, kClockStride + 3},       // about a stride's edge
  };
  StatisticsOptions options;
  // On the edge of readings 1200 and 1300 (the limit), and in another unit.
  options.thresholds = {{-10, "dBm"}, {0, "dBm"}, {2, "V/m"}};
  options.shifts = {6 * 60, 14 * 60, 22 * 60};

  for (const EntryRange& range : stretches) {
    SCOPED_TRACE(::testing::PrintToString(range.first) + " to " +
                 ::testing::PrintToString(range.end));
    const RecordStatistics s = StatisticsOfStretch(in, kListed, whole, range, options, quiet);
    EXPECT_EQ(s.result.status, ExportStatus::Complete);
    EXPECT_EQ(s.result.entriesDone, range.size());
    EXPECT_EQ(s.modeName, "RF");
    EXPECT_TRUE(s.summary.find("Start Record Time  20:00:00") != std::string::npos) << s.summary;

    // Worked out from the events themselves.
    std::uint64_t untimed = 0;
    std::uint32_t first = 0, last = 0;
    std::int64_t firstSeconds = 0, lastSeconds = 0;
    std::vector<int> readings;
    std::uint64_t numbers = 0, overflows = 0, atMinus10 = 0, atLimit = 0;
    double sum = 0;
    std::uint32_t least = 0, largest = 0;
    std::array<std::uint64_t, 24> hours{};
    std::array<std::uint64_t, 3> shifts{};
    std::map<std::int64_t, std::uint64_t> days;
    std::map<std::pair<std::int64_t, std::size_t>, std::uint64_t> shiftDays;
    for (std::uint32_t i = range.first; i < range.end; ++i) {
      const Event& e = events[i];
      readings.push_back(e.reading);
      if (Overflow(e.reading)) {
        ++overflows;
      } else {
        ++numbers;
        sum += Dbm(e.reading);
      }
      atMinus10 += e.reading >= 1200;
      atLimit += e.reading >= 1300;
      // The first of equal values.
      if (least == 0 || Rank(e.reading) < Rank(events[least - 1].reading)) least = i + 1;
      if (largest == 0 || Rank(e.reading) > Rank(events[largest - 1].reading)) largest = i + 1;
      if (e.seconds < 0) {
        ++untimed;
        continue;
      }
      if (first == 0) {
        first = i + 1;
        firstSeconds = e.seconds;
      }
      last = i + 1;
      lastSeconds = e.seconds;
      const std::int64_t day = e.seconds / kSecondsPerDay;
      const std::int64_t minute = e.seconds % kSecondsPerDay / 60;
      ++hours[static_cast<std::size_t>(minute / 60)];
      const std::size_t shift = minute < 6 * 60    ? 2
                                : minute < 14 * 60 ? 0
                                : minute < 22 * 60 ? 1
                                                   : 2;
      ++shifts[shift];
      ++days[day];
      ++shiftDays[{minute < 6 * 60 ? day - 1 : day, shift}];
    }

    EXPECT_EQ(s.events, range.size());
    EXPECT_EQ(s.untimed, untimed);
    EXPECT_EQ(s.first.event, first);
    EXPECT_EQ(s.first.time.seconds, firstSeconds);
    EXPECT_EQ(s.last.event, last);
    EXPECT_EQ(s.last.time.seconds, lastSeconds);
    EXPECT_EQ(s.span(), lastSeconds - firstSeconds);
    ASSERT_EQ(s.applied.size(), 2U);
    ASSERT_EQ(s.notApplied.size(), 1U);

    ASSERT_EQ(s.columns.size(), 2U);
    const ColumnStatistics& peak = s.columns[0];
    EXPECT_EQ(peak.numbers, numbers);
    EXPECT_EQ(peak.overflows, overflows);
    EXPECT_EQ(peak.least.at.event, least);
    EXPECT_EQ(peak.largest.at.event, largest);
    if (events[largest - 1].seconds >= 0) {
      EXPECT_EQ(peak.largest.at.time.seconds, events[largest - 1].seconds);
    }
    if (numbers > 0) ExpectValue(peak.mean, {State::Number, sum / static_cast<double>(numbers)});
    ExpectValue(peak.median, Percentile(readings, 50));
    ExpectValue(peak.p90, Percentile(readings, 90));
    ExpectValue(peak.p99, Percentile(readings, 99));
    EXPECT_EQ(peak.atOrAbove, (std::vector<std::uint64_t>{atMinus10, atLimit}));
    EXPECT_EQ(s.columns[1].numbers, range.size());  // every average -5 dBm

    for (std::size_t h = 0; h < 24; ++h) EXPECT_EQ(s.hours[h].events, hours[h]) << h;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(s.shiftTotals[i].events, shifts[i]) << i;
    std::map<std::int64_t, std::uint64_t> gotDays;
    for (const DayCounts& d : s.days) gotDays[d.day] = d.counts.events;
    EXPECT_EQ(gotDays, days);
    std::map<std::pair<std::int64_t, std::size_t>, std::uint64_t> gotShiftDays;
    for (const ShiftCounts& d : s.shiftDays) gotShiftDays[{d.day, d.shift}] = d.counts.events;
    EXPECT_EQ(gotShiftDays, shiftDays);
    ASSERT_FALSE(s.largest.empty());
    EXPECT_EQ(s.largest.front().at.event, largest);
  }
}

TEST(StretchStatistics, AnEmptyStretchHasTheRecordsFrameAndNoEvents) {
  const std::vector<std::uint8_t> bytes = RecordingOf(Events());
  MemoryInput in(bytes);
  NoProgress quiet;
  const RecordSeries whole = ReadRecordSeries(in, kListed, 1200, quiet);
  StatisticsOptions options;
  options.thresholds = {{-10, "dBm"}};
  // Empty, and beyond the entries read.
  for (const EntryRange range : {EntryRange{100, 100}, EntryRange{kEvents + 5, kEvents + 9}}) {
    const RecordStatistics s = StatisticsOfStretch(in, kListed, whole, range, options, quiet);
    EXPECT_EQ(s.events, 0U);
    EXPECT_EQ(s.result.entriesDone, 0U);
    EXPECT_EQ(s.unit, "dBm");
    ASSERT_EQ(s.columns.size(), 2U);
    EXPECT_EQ(s.columns[0].atOrAbove, std::vector<std::uint64_t>{0});
    EXPECT_EQ(s.first.event, 0U);
    EXPECT_FALSE(s.span());
  }
}

}  // namespace
}  // namespace korvan
