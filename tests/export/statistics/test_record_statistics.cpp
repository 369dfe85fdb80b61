// A record's statistics against answers worked out by hand for small records
// (thresholds on their edge, shifts across midnight, records with and without
// a calendar date, overflows, infinite values and none, percentiles of even
// and odd counts), and against a plain sort of every value of the records of
// every mode; and thresholds and shifts as people type them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "export/statistics/record_statistics.hpp"
#include "export/statistics/statistics_output.hpp"
#include "export/views/record_series.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

namespace chr = std::chrono;
using build::Record;
using State = ColumnValue::State;
using testing::Bcd;

constexpr ListedRecord kListed{512, 1, 1};

struct Event {
  int peak;            // reading
  int seconds;         // from the start day's midnight; -1: a stamp that is no time of day
  int average = 1290;  // reading: -1 dBm
};

// An RF record on its dBm scale without attenuation: 10 counts per dB, 0 dBm
// (the limit) at reading 1300, so that reading r is (r − 1300) / 10 dBm and
// any reading above 1300 an overflow.
Record RfDbm(const std::vector<Event>& events, bool dated) {
  Record r(10);
  r.Levels(1100, 1000).Options(2).Attenuation(0);
  if (dated) r.Date(0x14, 0x03, 0x45);  // 14 March 2025
  for (const Event& e : events) {
    const int t = e.seconds % kSecondsPerDay;
    if (e.seconds < 0) {
      r.AddEntry({static_cast<std::int16_t>(e.peak), 0x00, 0x00, 0x99,
                  static_cast<std::int16_t>(e.average), 0});
    } else {
      r.AddEntry({static_cast<std::int16_t>(e.peak), Bcd(t % 60), Bcd(t / 60 % 60), Bcd(t / 3600),
                  static_cast<std::int16_t>(e.average), 0});
    }
  }
  return r;
}

RecordStatistics StatsOf(const Record& record, const StatisticsOptions& options) {
  build::Recording file;
  file.Add(record, 512);
  MemoryInput in(file.bytes());
  NoProgress quiet;
  return StatisticsOf(in, kListed, options, quiet);
}

Threshold T(double value, std::string unit) {
  return {value, std::move(unit)};
}

constexpr int H(int hours, int minutes = 0, int seconds = 0) {
  return hours * 3600 + minutes * 60 + seconds;
}
constexpr int kDay = kSecondsPerDay;

void ExpectValue(const ColumnValue& v, State state, double value) {
  EXPECT_EQ(v.state, state);
  if (state != State::None) {
    EXPECT_DOUBLE_EQ(v.value, value);
  }
}

TEST(RecordStatistics, DatedRecordAcrossMidnightWithThresholdsOnTheirEdge) {
  // Ten events from 05:59:58 on 14 March to 06:00 on the 15th, each on or
  // next to a shift's edge; peaks (dBm) -10 -5 0 ov -2 -1 -20 -0.5 ov -4.
  const std::vector<Event> events{
      {1200, H(5, 59, 58)},        {1250, H(6)},
      {1300, H(13, 59, 59)},       {1301, H(14)},
      {1280, H(21, 59, 59)},       {1290, H(22)},
      {1100, H(23, 59, 59)},       {1295, kDay + H(0)},
      {1305, kDay + H(5, 59, 59)}, {1260, kDay + H(6), 1250},
  };
  StatisticsOptions options;
  options.thresholds = {T(-5, "dBm"), T(0, "dBm"), T(1, "dBm"), T(2, "V/m")};
  const RecordStatistics s = StatsOf(RfDbm(events, true), options);

  EXPECT_EQ(s.result.status, ExportStatus::Complete);
  EXPECT_EQ(s.modeName, "RF");
  EXPECT_EQ(s.unit, "dBm");
  EXPECT_EQ(s.events, 10U);
  EXPECT_EQ(s.untimed, 0U);
  EXPECT_EQ(s.first.event, 1U);
  EXPECT_EQ(s.first.time.seconds, H(5, 59, 58));
  EXPECT_EQ(s.last.event, 10U);
  EXPECT_EQ(s.span(), kDay + 2);
  ASSERT_EQ(s.applied.size(), 3U);
  ASSERT_EQ(s.notApplied.size(), 1U);
  EXPECT_EQ(s.notApplied[0], T(2, "V/m"));

  ASSERT_EQ(s.columns.size(), 2U);
  const ColumnStatistics& peak = s.columns[0];
  EXPECT_EQ(peak.quantity, "peak");
  EXPECT_EQ(peak.numbers, 8U);
  EXPECT_EQ(peak.overflows, 2U);
  EXPECT_EQ(peak.infinite, 0U);
  EXPECT_EQ(peak.none, 0U);
  ExpectValue(peak.least.value, State::Number, -20);
  EXPECT_EQ(peak.least.at.event, 7U);
  // The first of the two overflows, which lie above every number.
  ExpectValue(peak.largest.value, State::Overflow, 0);
  EXPECT_EQ(peak.largest.at.event, 4U);
  EXPECT_EQ(peak.largest.at.time.seconds, H(14));
  ExpectValue(peak.mean, State::Number, -42.5 / 8);
  // Ten ordered values: the median between the 5th (-2) and 6th (-1); the
  // 90th and 99th percentiles reach the overflows.
  ExpectValue(peak.median, State::Number, -1.5);
  ExpectValue(peak.p90, State::Overflow, 0);
  ExpectValue(peak.p99, State::Overflow, 0);
  // At or above -5: the -5 itself; at or above 0, the limit: the 0 and both
  // overflows; above the limit nothing is known to be.
  EXPECT_EQ(peak.atOrAbove, (std::vector<std::uint64_t>{8, 3, 0}));

  const ColumnStatistics& average = s.columns[1];
  EXPECT_EQ(average.quantity, "average");
  EXPECT_EQ(average.numbers, 10U);
  ExpectValue(average.least.value, State::Number, -5);
  EXPECT_EQ(average.least.at.event, 10U);
  ExpectValue(average.largest.value, State::Number, -1);
  EXPECT_EQ(average.largest.at.event, 1U);
  ExpectValue(average.median, State::Number, -1);
  EXPECT_EQ(average.atOrAbove, (std::vector<std::uint64_t>{10, 0, 0}));

  // Per hour of the day, over both days.
  std::array<std::uint64_t, 24> hours{};
  for (std::size_t h = 0; h < 24; ++h) hours[h] = s.hours[h].events;
  EXPECT_EQ(hours, (std::array<std::uint64_t, 24>{1, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0,
                                                  0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1}));
  // The 22:00 shift holds 05:59:58 on the 14th (begun on the 13th) and the
  // night from the 14th to the 15th.
  ASSERT_EQ(s.shiftTotals.size(), 3U);
  EXPECT_EQ(s.shiftTotals[0].events, 3U);
  EXPECT_EQ(s.shiftTotals[1].events, 2U);
  EXPECT_EQ(s.shiftTotals[2].events, 5U);
  // Its peaks -10 -1 -20 -0.5 ov: three at or above -5, one at or above 0.
  EXPECT_EQ(s.shiftTotals[2].atOrAbove, (std::vector<std::uint64_t>{3, 1, 0, 5, 0, 0}));

  ASSERT_EQ(s.days.size(), 2U);
  EXPECT_EQ(s.days[0].day, 0);
  EXPECT_EQ(s.days[0].counts.events, 7U);
  EXPECT_EQ(s.days[1].day, 1);
  EXPECT_EQ(s.days[1].counts.events, 3U);
  EXPECT_EQ(s.Day(1), chr::sys_days(chr::year(2025) / 3 / 15));
  std::vector<std::tuple<std::int64_t, std::size_t, std::uint64_t>> shifts;
  for (const ShiftCounts& c : s.shiftDays) shifts.emplace_back(c.day, c.shift, c.counts.events);
  EXPECT_EQ(shifts, (std::vector<std::tuple<std::int64_t, std::size_t, std::uint64_t>>{
                        {-1, 2, 1}, {0, 0, 2}, {0, 1, 2}, {0, 2, 4}, {1, 0, 1}}));

  // The largest peaks, equal ones in event order.
  std::vector<std::uint32_t> largest;
  for (const ValueAt& v : s.largest) largest.push_back(v.at.event);
  EXPECT_EQ(largest, (std::vector<std::uint32_t>{4, 9, 3, 8, 6, 5, 10, 2, 1, 7}));
}

TEST(RecordStatistics, UndatedRecordHasHoursAndShiftsButNoDays) {
  // Five peaks -20 -10 -5 -2 -1 from 23:00 to 06:30 the next morning, and an
  // event whose stamp is no time of day, whose value counts but not its time.
  const std::vector<Event> events{
      {1100, H(23)},       {1200, H(23, 30)},       {1250, kDay + H(0, 10)},
      {1280, kDay + H(5)}, {1290, kDay + H(6, 30)}, {1295, -1},
  };
  StatisticsOptions options;
  options.thresholds = {T(-10, "dBm")};
  const RecordStatistics s = StatsOf(RfDbm(events, false), options);
  EXPECT_FALSE(s.date);
  EXPECT_EQ(s.events, 6U);
  EXPECT_EQ(s.untimed, 1U);
  EXPECT_EQ(s.last.event, 5U);
  EXPECT_EQ(s.span(), H(7, 30));
  EXPECT_TRUE(s.days.empty());
  EXPECT_TRUE(s.shiftDays.empty());
  EXPECT_EQ(s.shiftTotals[0].events, 1U);
  EXPECT_EQ(s.shiftTotals[2].events, 4U);
  EXPECT_EQ(s.hours[23].events, 2U);
  EXPECT_EQ(s.hours[0].events, 1U);

  // Six values -20 -10 -5 -2 -1 -0.5.
  const ColumnStatistics& peak = s.columns[0];
  EXPECT_EQ(peak.numbers, 6U);
  ExpectValue(peak.median, State::Number, -3.5);  // rank 2.5
  ExpectValue(peak.p90, State::Number, -0.75);    // rank 4.5
  ExpectValue(peak.p99, State::Number, -0.525);   // rank 4.95
  EXPECT_EQ(peak.atOrAbove, std::vector<std::uint64_t>{5});
  // The untimed event is at or above nothing in any hour.
  std::uint64_t inHours = 0;
  for (const EventCounts& h : s.hours) inHours += h.atOrAbove[0];
  EXPECT_EQ(inHours, 4U);
}

TEST(RecordStatistics, OddCountsInterpolateBetweenTheirRanks) {
  // Five values -20 -10 -5 -2 -1: the median is the third; the 90th
  // percentile lies at rank 3.6, the 99th at rank 3.96.
  const std::vector<Event> events{
      {1100, H(8)}, {1200, H(8, 1)}, {1250, H(8, 2)}, {1280, H(8, 3)}, {1290, H(8, 4)}};
  const RecordStatistics s = StatsOf(RfDbm(events, false), {});
  ExpectValue(s.columns[0].median, State::Number, -5);
  ExpectValue(s.columns[0].p90, State::Number, -1.4);
  ExpectValue(s.columns[0].p99, State::Number, -1.04);
  ExpectValue(s.columns[0].mean, State::Number, -7.6);
  // One event alone is every percentile.
  const RecordStatistics one = StatsOf(RfDbm({{1250, H(8)}}, false), {});
  ExpectValue(one.columns[0].median, State::Number, -5);
  ExpectValue(one.columns[0].p99, State::Number, -5);
  EXPECT_EQ(one.span(), 0);
}

TEST(RecordStatistics, PercentilesAskedForOnTheirEdges) {
  // The same five values: rank p × 4 / 100.
  const std::vector<Event> events{
      {1100, H(8)}, {1200, H(8, 1)}, {1250, H(8, 2)}, {1280, H(8, 3)}, {1290, H(8, 4)}};
  StatisticsOptions options;
  options.percentiles = {0, 50'000, 95'000, 99'900, 100'000, 12'345};
  const RecordStatistics s = StatsOf(RfDbm(events, false), options);
  const std::vector<ColumnValue>& p = s.columns[0].percentiles;
  ASSERT_EQ(p.size(), 6U);
  ExpectValue(p[0], State::Number, -20);                // the least
  ExpectValue(p[1], State::Number, -5);                 // the median
  ExpectValue(p[2], State::Number, -1.2);               // rank 3.8
  ExpectValue(p[3], State::Number, -1.004);             // rank 3.996
  ExpectValue(p[4], State::Number, -1);                 // the largest
  ExpectValue(p[5], State::Number, -20 + 0.4938 * 10);  // rank 0.4938
  // The median and the 90th and 99th stay for the outputs that name them.
  ExpectValue(s.columns[0].p90, State::Number, -1.4);
  std::string csv;
  AppendStatisticsCsv(csv, "r.esd", s);
  EXPECT_NE(csv.find("1,RF,peak,p99.9,,,,,-1.004,dBm,ok,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("1,RF,peak,p12.345,"), std::string::npos);
  EXPECT_EQ(csv.find("1,RF,peak,p90,"), std::string::npos);
}

TEST(RecordStatistics, NoneAndInfiniteValues) {
  // Equal level counts: no slope, every value none.
  Record flat(10);
  flat.Levels(2000, 2000).Options(0);
  testing::AddEntries(flat, H(12), 5, {1, 2000, 32767});
  StatisticsOptions options;
  options.thresholds = {T(1, "mV"), T(-5, "dBm")};
  const RecordStatistics none = StatsOf(flat, options);
  EXPECT_EQ(none.unit, "mV");
  ASSERT_EQ(none.applied.size(), 1U);
  EXPECT_EQ(none.columns[0].none, 3U);
  EXPECT_EQ(none.columns[0].numbers, 0U);
  for (const ColumnValue& v : {none.columns[0].least.value, none.columns[0].largest.value,
                               none.columns[0].mean, none.columns[0].median, none.columns[0].p99}) {
    EXPECT_EQ(v.state, State::None);
  }
  EXPECT_EQ(none.columns[0].least.at.event, 0U);
  EXPECT_EQ(none.columns[0].atOrAbove, std::vector<std::uint64_t>{0});
  EXPECT_TRUE(none.largest.empty());
  EXPECT_EQ(none.hours[12].events, 3U);

  // One count per dB: raw volts beyond a float from reading 1771 on, above
  // any threshold and every number.
  Record huge(3);
  huge.Levels(1040, 1020);
  testing::AddEntries(huge, H(13), 2, {1000, 1771, 1200, 32767});
  options.thresholds = {T(1e30, "V")};
  const RecordStatistics inf = StatsOf(huge, options);
  const ColumnStatistics& value = inf.columns[0];
  EXPECT_EQ(value.quantity, "value");
  EXPECT_EQ(value.numbers, 2U);
  EXPECT_EQ(value.infinite, 2U);
  EXPECT_EQ(value.largest.value.state, State::Infinite);
  EXPECT_EQ(value.largest.at.event, 2U);
  EXPECT_EQ(value.p99.state, State::Infinite);
  EXPECT_EQ(value.atOrAbove, std::vector<std::uint64_t>{2});
  EXPECT_EQ(value.mean.state, State::Number);
  EXPECT_TRUE(std::isfinite(value.mean.value));
}

// Values at the range's limits are counted apart, and a threshold at or beyond
// a limit is said with them: an ESD level saturates at 999 V and 5 V, an RF
// dBm reading overflows above 0 dBm.
TEST(RecordStatistics, ValuesAtTheRangesLimitsAndThresholdsBeyondThem) {
  Record cdm(0);
  cdm.Calibration(testing::kCalibrationCounts).Levels(3000, 2000).Distance(1.5F);
  // Far above the table's last count: 999 V; below its first: 5 V.
  testing::AddEntries(cdm, H(9), 5, {3000, 2600, 1050, 1500, 1050, 2500});
  StatisticsOptions esd;
  esd.thresholds = {T(1000, "V"), T(999, "V"), T(100, "V"), T(5, "V")};
  const RecordStatistics levels = StatsOf(cdm, esd);
  const ColumnStatistics& v = levels.columns[0];
  EXPECT_EQ(v.top, 999.0);
  EXPECT_EQ(v.floor, 5.0);
  EXPECT_EQ(v.atTop, 3U);
  EXPECT_EQ(v.atFloor, 2U);
  EXPECT_EQ(v.atOrAbove, (std::vector<std::uint64_t>{0, 3, 3, 6}));
  std::vector<AgainstRange> against;
  for (const Threshold& t : levels.applied) against.push_back(Against(v, t.value));
  EXPECT_EQ(against,
            (std::vector<AgainstRange>{AgainstRange::AtOrAboveTop, AgainstRange::AtOrAboveTop,
                                       AgainstRange::Within, AgainstRange::AtOrBelowFloor}));

  // Overflows above 0 dBm; the reading at 0 dBm is a number, no overflow.
  StatisticsOptions rf;
  rf.thresholds = {T(0.5, "dBm"), T(0, "dBm"), T(-5, "dBm")};
  const RecordStatistics dbm = StatsOf(
      RfDbm({{1200, H(1)}, {1301, H(1, 0, 1)}, {1400, H(1, 0, 2)}, {1300, H(1, 0, 3)}}, false), rf);
  const ColumnStatistics& peak = dbm.columns[0];
  EXPECT_EQ(peak.top, 0.0);
  EXPECT_FALSE(peak.floor);
  EXPECT_EQ(peak.atTop, 2U);
  EXPECT_EQ(peak.atOrAbove, (std::vector<std::uint64_t>{0, 3, 3}));
  EXPECT_EQ(Against(peak, 0.5), AgainstRange::AtOrAboveTop);
  EXPECT_EQ(Against(peak, -5), AgainstRange::Within);

  // Said in each output rather than a plain 0.
  std::string text;
  AppendStatisticsText(text, "a.esd", levels);
  EXPECT_NE(text.find("  1000 V is above the range's top (999 V): 3 events saturated at the top\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  2 events at or below the range's floor (5 V)\n"), std::string::npos);
  std::string dbmText;
  AppendStatisticsText(dbmText, "a.esd", dbm);
  EXPECT_NE(dbmText.find("peak: 0.5 dBm is above the range's limit (0.000 dBm): 2 events "
                         "overflowed above it\n"),
            std::string::npos)
      << dbmText;
  std::string csv;
  AppendStatisticsCsv(csv, "a.esd", levels);
  EXPECT_NE(csv.find("1,ESD_CDM,value,at_or_above,,,,1000.0,0.0,V,at_or_above_top,"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("1,ESD_CDM,value,at_top,,,,999.0,3.0,V,ok,"), std::string::npos);
  EXPECT_NE(csv.find("1,ESD_CDM,value,at_floor,,,,5.0,2.0,V,ok,"), std::string::npos);
  std::string json;
  AppendStatisticsJson(json, "a.esd", levels);
  EXPECT_NE(json.find("\"against_range\":[\"at_or_above_top\",\"at_or_above_top\",\"ok\","
                      "\"at_or_below_floor\"],\"range_top\":999,\"range_floor\":5,"
                      "\"at_top\":3,\"at_floor\":2"),
            std::string::npos)
      << json;
}

// The usual spacing is ten times the median spacing, at least a minute and at
// most a day; gaps are the spacings longer than it, an event without a time
// of day skipped.
TEST(RecordStatistics, GapsAreSpacingsLongerThanTenTimesTheMedian) {
  struct Case {
    std::string what;
    std::vector<int> seconds;  // -1: no time of day
    std::int64_t median, gapFrom;
    std::uint64_t gaps;
    std::int64_t gapSeconds;
  };
  const Case cases[] = {
      {"every 10 s, then 101 s and 100 s", {0, 10, 20, 30, 40, 141, 241}, 10, 100, 1, 101},
      {"every second: no gap under a minute", {0, 1, 2, 3, 63, 64, 65, 126}, 1, 60, 1, 61},
      {"an untimed event between", {0, 10, 20, -1, 30, 200, 210}, 10, 100, 1, 170},
      // Spacings of 4096 s and more are read exactly: a median of 5000 s.
      {"hours apart", {0, 5000, 10000, 15000, 20000}, 5000, 50000, 0, 0},
      // An earlier time of day is of the next day: the longest spacing there is.
      {"almost a day", {0, 60, 120, 180, 240, 239}, 60, 600, 1, kDay - 1},
      {"one event", {5}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Event> events;
    for (const int at : c.seconds) events.push_back({1200, at});
    const RecordStatistics s = StatsOf(RfDbm(events, true), {});
    EXPECT_EQ(s.capture.medianSpacing, c.median);
    EXPECT_EQ(s.capture.gapFrom, c.gapFrom);
    EXPECT_EQ(s.capture.gaps, c.gaps);
    EXPECT_EQ(s.capture.gapSeconds, c.gapSeconds);
  }
  // Walks one after another on a thread keep no spacing of the one before.
  const RecordStatistics again = StatsOf(RfDbm({{1200, 0}, {1200, 3}, {1200, 6}}, true), {});
  EXPECT_EQ(again.capture.medianSpacing, 3);
  EXPECT_EQ(again.capture.gaps, 0U);
}

TEST(RecordStatistics, ShiftsThatDoNotCrossMidnight) {
  // 00:00 and 12:00: every event is in a shift of its own day.
  const std::vector<Event> events{
      {1200, H(0)}, {1200, H(11, 59, 59)}, {1200, H(12)}, {1200, kDay + H(3)}};
  StatisticsOptions options;
  options.shifts = {0, 12 * 60};
  const RecordStatistics s = StatsOf(RfDbm(events, true), options);
  std::vector<std::tuple<std::int64_t, std::size_t, std::uint64_t>> shifts;
  for (const ShiftCounts& c : s.shiftDays) shifts.emplace_back(c.day, c.shift, c.counts.events);
  EXPECT_EQ(shifts, (std::vector<std::tuple<std::int64_t, std::size_t, std::uint64_t>>{
                        {0, 0, 2}, {0, 1, 1}, {1, 0, 1}}));
}

TEST(RecordStatistics, UnknownModeAndUnreadableHeader) {
  Record unknown(42);
  testing::AddEntries(unknown, H(1), 1, {1, 2});
  const RecordStatistics s = StatsOf(unknown, {});
  EXPECT_EQ(s.result.status, ExportStatus::UnknownMode);
  EXPECT_FALSE(s.knownMode());
  EXPECT_EQ(s.modeName, kUnknownModeName);
  EXPECT_TRUE(s.columns.empty());
  EXPECT_EQ(s.events, 0U);

  testing::FaultyInput unreadable(std::vector<std::uint8_t>(1024, 0));
  unreadable.failRead = [](int, std::int64_t, std::size_t) { return true; };
  NoProgress quiet;
  const RecordStatistics cut = StatisticsOf(unreadable, kListed, {}, quiet);
  EXPECT_EQ(cut.result.status, ExportStatus::ReadError);
  EXPECT_EQ(cut.listed.listNumber, 1);
}

// The statistics as a plain sort of every value gives them, for the records of
// every mode and long records whose values are remembered by reading.
struct Plain {
  std::vector<ColumnValue> ordered;  // numbers, overflows and ±inf, ascending
  std::uint64_t numbers = 0, overflows = 0, infinite = 0, none = 0;
  long double sum = 0;
};

bool OrderedBefore(const ColumnValue& a, const ColumnValue& b) {
  return std::tuple(a.value, a.state == State::Overflow) <
         std::tuple(b.value, b.state == State::Overflow);
}

ColumnValue PlainPercentile(const std::vector<ColumnValue>& v, std::size_t percent) {
  if (v.empty()) return {};
  const std::size_t low = percent * (v.size() - 1) / 100;
  const double fraction = static_cast<double>(percent * (v.size() - 1) % 100) / 100;
  if (fraction == 0) return v[low];
  if (v[low].state != State::Number || v[low + 1].state != State::Number) return v[low + 1];
  return {State::Number, v[low].value + fraction * (v[low + 1].value - v[low].value)};
}

TEST(RecordStatistics, AgreeWithASortOfEveryValue) {
  std::vector<testing::ModeCase> cases = testing::ModeCases();
  Record longRaw(3);
  longRaw.Levels(5000, 3000).Date(0x28, 0x02, 0x44);
  std::vector<int> readings;
  for (int i = 0; i < 5000; ++i) readings.push_back(1000 + (i * 7919) % 13000);
  cases.push_back({"ESD_RAW, 5000 events", testing::AddEntries(longRaw, 86000, 97, readings)});
  Record longRf(10);
  longRf.Levels(1100, 1000).Options(2).Attenuation(20);
  std::vector<int> peaks, averages;
  for (int i = 0; i < 4000; ++i) {
    peaks.push_back(900 + (i * 37) % 500);
    averages.push_back(800 + (i * 53) % 600);
  }
  cases.push_back({"RF, 4000 events", testing::AddEntries(longRf, 3600, 13, peaks, averages)});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build::Recording file;
    file.Add(c.record, 512);
    MemoryInput in(file.bytes());
    NoProgress quiet;
    const RecordSeries series = ReadRecordSeries(in, kListed, 0, quiet);
    StatisticsOptions options;
    options.thresholds = {T(100, series.unit), T(-3, series.unit), T(1e-3, series.unit)};
    const RecordStatistics s = StatisticsOf(in, kListed, options, quiet);
    ASSERT_EQ(s.columns.size(), series.count);
    EXPECT_EQ(s.events, series.series[0].size());
    for (std::size_t col = 0; col < series.count; ++col) {
      SCOPED_TRACE(col);
      Plain plain;
      std::vector<std::uint64_t> above(options.thresholds.size(), 0);
      for (const SeriesPoint& point : series.series[col]) {
        const ColumnValue& v = point.value;
        switch (v.state) {
          case State::Number:
            ++plain.numbers;
            plain.sum += v.value;
            break;
          case State::Overflow:
            ++plain.overflows;
            break;
          case State::Infinite:
            ++plain.infinite;
            break;
          case State::None:
            ++plain.none;
            break;
        }
        if (v.state != State::None && !std::isnan(v.value)) plain.ordered.push_back(v);
        for (std::size_t t = 0; t < above.size(); ++t) {
          const bool at = v.state == State::Number     ? v.value >= options.thresholds[t].value
                          : v.state == State::Overflow ? options.thresholds[t].value <= v.value
                          : v.state == State::Infinite ? v.value > 0
                                                       : false;
          if (at) ++above[t];
        }
      }
      std::stable_sort(plain.ordered.begin(), plain.ordered.end(), OrderedBefore);
      const ColumnStatistics& got = s.columns[col];
      EXPECT_EQ(got.numbers, plain.numbers);
      EXPECT_EQ(got.overflows, plain.overflows);
      EXPECT_EQ(got.infinite, plain.infinite);
      EXPECT_EQ(got.none, plain.none);
      EXPECT_EQ(got.atOrAbove, above);
      const auto same = [](const ColumnValue& a, const ColumnValue& b) {
        EXPECT_EQ(a.state, b.state);
        if (a.state == State::Number) {
          EXPECT_DOUBLE_EQ(a.value, b.value);
        }
      };
      if (!plain.ordered.empty()) {
        same(got.least.value, plain.ordered.front());
        same(got.largest.value, plain.ordered.back());
        const auto first = std::find_if(
            series.series[col].begin(), series.series[col].end(), [&](const SeriesPoint& p) {
              return p.value.state != State::None && !std::isnan(p.value.value) &&
                     !OrderedBefore(p.value, plain.ordered.back()) &&
                     !OrderedBefore(plain.ordered.back(), p.value);
            });
        EXPECT_EQ(got.largest.at.event, first->eventNumber);
      }
      same(got.median, PlainPercentile(plain.ordered, 50));
      same(got.p90, PlainPercentile(plain.ordered, 90));
      same(got.p99, PlainPercentile(plain.ordered, 99));
      if (plain.numbers > 0) {
        EXPECT_NEAR(got.mean.value, static_cast<double>(plain.sum / plain.numbers),
                    1e-12 * std::max(1.0, std::fabs(got.mean.value)));
      }
    }
  }
}

// What a plain count of each event gives, for a stretch of an RF record in
// dBm (RfDbm) with the default shifts: per hour, shift, day and shift of a
// day the events and, per column and threshold, those at or above it.
struct PlainCounts {
  std::array<std::vector<std::uint64_t>, 24> hours;
  std::vector<std::vector<std::uint64_t>> shifts{3};
  std::vector<std::pair<std::int64_t, std::vector<std::uint64_t>>> days;
  std::vector<std::tuple<std::int64_t, std::size_t, std::vector<std::uint64_t>>> shiftDays;
  std::uint64_t untimed = 0;
  std::uint32_t first = 0, last = 0;  // event numbers
  std::int64_t firstSeconds = 0, lastSeconds = 0;
  std::vector<std::uint32_t> largest;  // event numbers of the ten largest peaks
};

// The counts as [events, then column × thresholds + threshold at or above].
std::vector<std::uint64_t> Counts(const EventCounts& c) {
  std::vector<std::uint64_t> v{c.events};
  v.insert(v.end(), c.atOrAbove.begin(), c.atOrAbove.end());
  return v;
}

PlainCounts CountPlainly(const std::vector<Event>& events, std::size_t from,
                         const std::vector<double>& thresholds) {
  const std::size_t width = 1 + 2 * thresholds.size();
  PlainCounts plain;
  for (auto& h : plain.hours) h.assign(width, 0);
  for (auto& s : plain.shifts) s.assign(width, 0);
  // Reading r is (r − 1300) / 10 dBm; above 1300 an overflow at the limit 0 dBm.
  const auto reaches = [](int reading, double threshold) {
    return reading > 1300 ? threshold <= 0 : (reading - 1300) / 10.0 >= threshold;
  };
  std::vector<std::pair<int, std::uint32_t>> peaks;  // rank, event
  for (std::size_t i = from; i < events.size(); ++i) {
    const Event& e = events[i];
    const auto number = static_cast<std::uint32_t>(i + 1);
    peaks.emplace_back(std::min(e.peak, 1301), number);
    if (e.seconds < 0) {
      ++plain.untimed;
      continue;
    }
    if (plain.first == 0) {
      plain.first = number;
      plain.firstSeconds = e.seconds;
    }
    plain.last = number;
    plain.lastSeconds = e.seconds;
    std::vector<std::uint64_t> one(width, 0);
    one[0] = 1;
    for (std::size_t t = 0; t < thresholds.size(); ++t) {
      one[1 + t] = reaches(e.peak, thresholds[t]);
      one[1 + thresholds.size() + t] = reaches(e.average, thresholds[t]);
    }
    const auto add = [&](std::vector<std::uint64_t>& to) {
      for (std::size_t k = 0; k < width; ++k) to[k] += one[k];
    };
    const std::int64_t day = e.seconds / kDay;
    const int minute = e.seconds % kDay / 60;
    // 06:00, 14:00 and 22:00; before 06:00 the night shift of the day before.
    const std::size_t shift = minute < 6 * 60 ? 2 : minute < 14 * 60 ? 0 : minute < 22 * 60 ? 1 : 2;
    const std::int64_t shiftDay = minute < 6 * 60 ? day - 1 : day;
    add(plain.hours[static_cast<std::size_t>(minute / 60)]);
    add(plain.shifts[shift]);
    if (plain.days.empty() || plain.days.back().first != day) {
      plain.days.emplace_back(day, std::vector<std::uint64_t>(width, 0));
    }
    add(plain.days.back().second);
    if (plain.shiftDays.empty() || std::get<0>(plain.shiftDays.back()) != shiftDay ||
        std::get<1>(plain.shiftDays.back()) != shift) {
      plain.shiftDays.emplace_back(shiftDay, shift, std::vector<std::uint64_t>(width, 0));
    }
    add(std::get<2>(plain.shiftDays.back()));
  }
  std::stable_sort(peaks.begin(), peaks.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t k = 0; k < std::min<std::size_t>(kLargestEvents, peaks.size()); ++k) {
    plain.largest.push_back(peaks[k].second);
  }
  return plain;
}

// The sum of counts, element by element.
void AddTo(std::vector<std::uint64_t>& sum, const std::vector<std::uint64_t>& counts) {
  sum.resize(counts.size(), 0);
  for (std::size_t k = 0; k < counts.size(); ++k) sum[k] += counts[k];
}

// The statistics against the plain count, their per-day tables listing the
// first `mostDays` days with events and counting the days after them together.
void ExpectPlainCounts(const RecordStatistics& s, const PlainCounts& plain,
                       std::size_t mostDays = kMostDays) {
  for (std::size_t h = 0; h < 24; ++h) EXPECT_EQ(Counts(s.hours[h]), plain.hours[h]) << h;
  ASSERT_EQ(s.shiftTotals.size(), 3U);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(Counts(s.shiftTotals[k]), plain.shifts[k]) << k;
  const std::size_t days = std::min(plain.days.size(), mostDays);
  ASSERT_EQ(s.days.size(), days);
  for (std::size_t d = 0; d < s.days.size(); ++d) {
    EXPECT_EQ(s.days[d].day, plain.days[d].first);
    EXPECT_EQ(Counts(s.days[d].counts), plain.days[d].second) << d;
  }
  std::vector<std::uint64_t> moreDays;
  for (std::size_t d = days; d < plain.days.size(); ++d) AddTo(moreDays, plain.days[d].second);
  EXPECT_EQ(s.moreDays.days, plain.days.size() - days);
  if (!moreDays.empty()) {
    EXPECT_EQ(Counts(s.moreDays.counts), moreDays);
  }
  // The shifts of the first days listed (three at most a day, within the rows' cap).
  std::size_t shiftDays = 0;
  std::uint64_t moreShiftDays = 0;
  for (std::size_t d = 0, listed = 0; d < plain.shiftDays.size(); ++d) {
    const bool newDay =
        d == 0 || std::get<0>(plain.shiftDays[d]) != std::get<0>(plain.shiftDays[d - 1]);
    if (newDay && ++listed > mostDays) ++moreShiftDays;
    if (listed <= mostDays) shiftDays = d + 1;
  }
  ASSERT_EQ(s.shiftDays.size(), shiftDays);
  for (std::size_t d = 0; d < s.shiftDays.size(); ++d) {
    EXPECT_EQ(std::tuple(s.shiftDays[d].day, s.shiftDays[d].shift, Counts(s.shiftDays[d].counts)),
              plain.shiftDays[d])
        << d;
  }
  std::vector<std::uint64_t> moreShifts;
  for (std::size_t d = shiftDays; d < plain.shiftDays.size(); ++d) {
    AddTo(moreShifts, std::get<2>(plain.shiftDays[d]));
  }
  EXPECT_EQ(s.moreShiftDays.days, moreShiftDays);
  if (!moreShifts.empty()) {
    EXPECT_EQ(Counts(s.moreShiftDays.counts), moreShifts);
  }
  EXPECT_EQ(s.untimed, plain.untimed);
  EXPECT_EQ(s.first.event, plain.first);
  EXPECT_EQ(s.first.time.seconds, plain.firstSeconds);
  EXPECT_EQ(s.last.event, plain.last);
  EXPECT_EQ(s.last.time.seconds, plain.lastSeconds);
  std::vector<std::uint32_t> largest;
  for (const ValueAt& v : s.largest) largest.push_back(v.at.event);
  EXPECT_EQ(largest, plain.largest);
}

// 5,000 events 37 s apart from 05:00 over three midnights, peaks about the
// limit (overflows among them) and averages below it, with stamps that are no
// time of day here and there, and on either side of where a walk's entries
// are counted a thousand and some at a time.
std::vector<Event> LongEvents() {
  std::vector<Event> events;
  for (int i = 0; i < 5000; ++i) {
    const bool untimed = i % 611 == 5 || i == 1023 || i == 1024 || i == 2047 || i == 4999;
    events.push_back({1100 + (i * 7919) % 230, untimed ? -1 : H(5) + 37 * i, 900 + (i * 53) % 400});
  }
  return events;
}

TEST(RecordStatistics, ALongRecordCountsAsAPlainCountOfItsEvents) {
  const std::vector<double> thresholds{-10, 0, -20};
  StatisticsOptions options;
  for (const double t : thresholds) options.thresholds.push_back(T(t, "dBm"));
  const std::vector<Event> events = LongEvents();
  const RecordStatistics s = StatsOf(RfDbm(events, true), options);
  EXPECT_EQ(s.events, events.size());
  ExpectPlainCounts(s, CountPlainly(events, 0, thresholds));
}

TEST(RecordStatistics, AStampOfTheLastMinuteWithAnEarlierSecondIsOfTheNextDay) {
  // Entries of one hour and minute follow one another; one whose second goes
  // back is a day later, and an untimed stamp between them changes nothing.
  const std::vector<double> thresholds{-10};
  StatisticsOptions options;
  options.thresholds = {T(-10, "dBm")};
  const std::vector<Event> events{{1100, H(23, 59, 30)},
                                  {1250, H(23, 59, 40)},
                                  {1260, -1},
                                  {1120, H(23, 59, 45)},
                                  {1270, kDay + H(23, 59, 20)},
                                  {1270, kDay + H(23, 59, 20)},
                                  {1110, 2 * kDay + H(23, 59, 5)},
                                  {1320, 2 * kDay + H(23, 59, 59)},
                                  {1200, 3 * kDay + H(0, 0, 0)},
                                  {1205, 3 * kDay + H(0, 0, 0)}};
  const RecordStatistics s = StatsOf(RfDbm(events, true), options);
  EXPECT_EQ(s.events, events.size());
  EXPECT_EQ(s.days.size(), 4U);
  EXPECT_EQ(s.last.time.seconds, 3 * kDay);
  ExpectPlainCounts(s, CountPlainly(events, 0, thresholds));
}

// 5,000 events on a clock that steps back a second at every other event
// (10:00:01, 10:00:00, 10:00:01, ...), each step a midnight passed: 2,500
// days, now and then an event whose stamp is no time of day.
std::vector<Event> SteppingBackEvents() {
  std::vector<Event> events;
  int day = 0;
  int previous = 0;
  for (int i = 0; i < 5000; ++i) {
    const int peak = 1100 + (i * 7919) % 230;
    const int average = 900 + (i * 53) % 400;
    if (i % 997 == 3) {
      events.push_back({peak, -1, average});
      continue;
    }
    const int time = H(10, 0, i % 2 == 0 ? 1 : 0);
    if (time < previous) ++day;
    previous = time;
    events.push_back({peak, day * kDay + time, average});
  }
  return events;
}

TEST(RecordStatistics, AClockSteppingBackListsItsFirstDaysAndCountsTheRestTogether) {
  const std::vector<double> thresholds{-10, 0};
  StatisticsOptions options;
  for (const double t : thresholds) options.thresholds.push_back(T(t, "dBm"));
  options.mostDays = 100;
  const std::vector<Event> events = SteppingBackEvents();
  const RecordStatistics s = StatsOf(RfDbm(events, true), options);
  EXPECT_EQ(s.events, events.size());
  const PlainCounts plain = CountPlainly(events, 0, thresholds);
  ASSERT_GT(plain.days.size(), 2000U);
  ExpectPlainCounts(s, plain, options.mostDays);
  // Every figure that lists no day is the record's whole.
  EXPECT_EQ(s.days.size() + s.moreDays.days, plain.days.size());
  std::uint64_t listed = 0;
  for (const DayCounts& d : s.days) listed += d.counts.events;
  EXPECT_EQ(listed + s.moreDays.counts.events, s.events - s.untimed);

  // Each output lists the days up to the cap, then the days after them and
  // their events in its own words.
  const std::uint64_t more = s.moreDays.days;
  const std::vector<std::uint64_t> counts = Counts(s.moreDays.counts);
  std::string text;
  AppendStatisticsText(text, "r.esd", s);
  std::string row = "  " + std::to_string(more) + " more days";
  EXPECT_NE(text.find(row), std::string::npos) << text;
  const std::string line =
      text.substr(text.find(row), text.find('\n', text.find(row)) - text.find(row));
  for (const std::uint64_t n : counts)
    EXPECT_NE(line.find(" " + std::to_string(n)), std::string::npos) << line;
  EXPECT_EQ(text.find("2025-03-14"), text.find("2025-03-14 10:00:01"));  // only in the first line
  EXPECT_NE(text.find("2025-06-21"), std::string::npos) << "the 100th day";
  EXPECT_EQ(text.find("2025-06-22"), std::string::npos) << "the 101st day";

  std::string csv;
  AppendStatisticsCsv(csv, "r.esd", s);
  const auto csvRow = [&](const std::string& fields) {
    return "1,RF," + fields + ",complete,r.esd\r\n";
  };
  EXPECT_NE(csv.find(csvRow(",more_days,,,,," + std::to_string(more) + ".0,,ok,,,,")),
            std::string::npos)
      << csv.substr(csv.size() - 800);
  EXPECT_NE(csv.find(csvRow(",more_days_events,,,,," + std::to_string(counts[0]) + ".0,,ok,,,,")),
            std::string::npos);
  EXPECT_NE(csv.find(csvRow("average,more_days_events,,,,0.0," + std::to_string(counts[4]) +
                            ".0,dBm,ok,,,,")),
            std::string::npos);
  EXPECT_NE(csv.find(csvRow(",more_shift_days,,,,," + std::to_string(s.moreShiftDays.days) +
                            ".0,,ok,,,,")),
            std::string::npos);
  // The record's 5 rows, 3 of its data capture and 13 of each quantity (its limit's one among
  // them), then the hours, the shifts, the days and the shifts of days (one each), each with its 2
  // × 2 thresholds, and the two counts of more days with their events.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'),
            5 + 3 + 2 * 13 + (24 + 3 + 100 + 100) * 5 + 2 * (1 + 5));

  std::string json;
  AppendStatisticsJson(json, "r.esd", s);
  EXPECT_NE(
      json.find(R"("more_days":{"days":)" + std::to_string(more) + R"(,"events":)" +
                std::to_string(counts[0]) + R"(,"at_or_above":{"peak":[)" +
                std::to_string(counts[1]) + "," + std::to_string(counts[2]) + R"(],"average":[)" +
                std::to_string(counts[3]) + "," + std::to_string(counts[4]) + "]}},"),
      std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("more_shift_days":{"days":)" + std::to_string(s.moreShiftDays.days)),
            std::string::npos);
}

TEST(RecordStatistics, TheShiftsOfADayStopAtTheirRowsCap) {
  // Hourly shifts, an event in each hour of two days: the first day's ten
  // first shifts are listed, its others and the second day's counted together.
  StatisticsOptions options;
  options.shifts.clear();
  for (int h = 0; h < 24; ++h) options.shifts.push_back(h * 60);
  options.mostDays = 1;
  std::vector<Event> events;
  for (int h = 0; h < 48; ++h) events.push_back({1200, h * 3600 + 1800});
  const RecordStatistics s = StatsOf(RfDbm(events, true), options);
  ASSERT_EQ(s.days.size(), 1U);
  EXPECT_EQ(s.days[0].counts.events, 24U);
  EXPECT_EQ(s.moreDays.days, 1U);
  EXPECT_EQ(s.moreDays.counts.events, 24U);
  ASSERT_EQ(s.shiftDays.size(), kMostShiftsPerDay);
  EXPECT_EQ(s.shiftDays.back().day, 0);
  EXPECT_EQ(s.shiftDays.back().shift, kMostShiftsPerDay - 1);
  EXPECT_EQ(s.moreShiftDays.days, 2U);
  EXPECT_EQ(s.moreShiftDays.counts.events, 48 - kMostShiftsPerDay);
}

TEST(RecordStatistics, ARangeOfARecordCountsItsEntriesAlone) {
  // The range's last run ends at the range's end, not at its count of events.
  const std::vector<double> thresholds{-10};
  StatisticsOptions options;
  options.thresholds = {T(-10, "dBm")};
  std::vector<Event> events = LongEvents();
  events.resize(2300);  // within 05:00 and 04:38 the next day
  build::Recording file;
  file.Add(RfDbm(events, true), 512);
  MemoryInput in(file.bytes());
  NoProgress quiet;
  StatisticsWalk walk(options);
  const ExportResult result = WalkRecordRange(in, kListed, {1500, 2300}, quiet, walk);
  const RecordStatistics s = walk.Result(result);
  EXPECT_EQ(s.result.status, ExportStatus::Complete);
  EXPECT_EQ(s.events, 800U);
  ExpectPlainCounts(s, CountPlainly(events, 1500, thresholds));
}

TEST(RecordStatistics, WalksOneAfterAnotherCountOnlyTheirOwnRecord) {
  // Records of two columns and of one, with different thresholds applied, one
  // after the other on a thread (whose tables are reused), and with one walk
  // reused, against each counted alone on a thread of its own.
  std::vector<Event> few;
  for (int i = 0; i < 40; ++i) few.push_back({1250 + i, H(23, 50) + 31 * i});
  Record esd(0);
  esd.Levels(3000, 2000).Date(0x14, 0x03, 0x45);
  testing::AddEntries(esd, H(9), 3, {1100, 1285, 1700, 1285, 2259, 3000, 1});
  const std::vector<Record> records{RfDbm(LongEvents(), true), esd, RfDbm(few, false),
                                    RfDbm(LongEvents(), true)};
  StatisticsOptions options;
  options.thresholds = {T(-10, "dBm"), T(0, "dBm"), T(1000, "V")};
  const auto json = [](const RecordStatistics& s) {
    std::string out;
    AppendStatisticsJson(out, "r.esd", s);
    return out;
  };
  std::vector<build::Recording> files(records.size());
  for (std::size_t r = 0; r < records.size(); ++r) files[r].Add(records[r], 512);

  StatisticsWalk reused(options);
  for (std::size_t r = 0; r < records.size(); ++r) {
    SCOPED_TRACE(r);
    MemoryInput in(files[r].bytes());
    NoProgress quiet;
    std::string alone;
    std::thread([&] { alone = json(StatisticsOf(in, kListed, options, quiet)); }).join();
    EXPECT_EQ(json(StatisticsOf(in, kListed, options, quiet)), alone);
    const ExportResult result = WalkRecord(in, kListed, quiet, reused);
    EXPECT_EQ(json(reused.Result(result)), alone);
  }
}

TEST(StatisticsOptions, ThresholdsAsTyped) {
  struct Case {
    std::string text;
    std::optional<Threshold> parsed;
  };
  const std::vector<Case> cases{
      {"100V", T(100, "V")},
      {"2V/m", T(2, "V/m")},
      {"0.5 W", T(0.5, "W")},
      {"1e-3W/m\xC2\xB2", T(1e-3, "W/m\xC2\xB2")},
      {"1e-3W/m2", T(1e-3, "W/m\xC2\xB2")},
      {"-30dBm", T(-30, "dBm")},
      {"+80 dBuV", T(80, "dB\xC2\xB5V")},
      {"120dBuV/m", T(120, "dB\xC2\xB5V/m")},
      {".5mV", T(0.5, "mV")},
      {"100", std::nullopt},
      {"V", std::nullopt},
      {"100v", std::nullopt},
      {"100 kV", std::nullopt},
      {"inf V", std::nullopt},
      {"1e999V", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    const auto parsed = ParseThreshold(c.text, &why);
    EXPECT_EQ(parsed, c.parsed);
    EXPECT_EQ(why.empty(), parsed.has_value()) << why;
  }
  EXPECT_EQ(T(1e-3, "W/m\xC2\xB2").Text(), "0.001 W/m\xC2\xB2");
}

TEST(StatisticsOptions, EveryModesUnitIsAUnitAThresholdTakes) {
  for (const auto& c : testing::ModeCases()) {
    SCOPED_TRACE(c.what);
    build::Recording file;
    file.Add(c.record, 512);
    MemoryInput in(file.bytes());
    NoProgress quiet;
    const RecordSeries series = ReadRecordSeries(in, kListed, 0, quiet);
    const auto parsed = ParseThreshold("1" + std::string(series.unit));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->unit, series.unit);
  }
}

TEST(StatisticsOptions, ShiftsAsTyped) {
  struct Case {
    std::string text;
    std::optional<std::vector<std::int32_t>> parsed;
  };
  const std::vector<Case> cases{
      {"06:00,14:00,22:00", std::vector<std::int32_t>{360, 840, 1320}},
      {"22:00, 6:00", std::vector<std::int32_t>{360, 1320}},
      {"00:00", std::vector<std::int32_t>{0}},
      {"23:59", std::vector<std::int32_t>{1439}},
      {"24:00", std::nullopt},
      {"06:60", std::nullopt},
      {"6", std::nullopt},
      {"06:00,", std::nullopt},
      {"06:00,06:00", std::nullopt},
      {"0600", std::nullopt},
      {"06:0", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    EXPECT_EQ(ParseShifts(c.text, &why), c.parsed) << why;
  }
  EXPECT_EQ(ShiftName(360), "06:00");
}

TEST(StatisticsOptions, PercentilesAsTyped) {
  using P = std::vector<std::uint32_t>;
  const std::vector<std::pair<std::string, std::optional<P>>> cases{
      {"50,95,99.9", P{50'000, 95'000, 99'900}},
      {"0, 100", P{0, 100'000}},
      {"99.999", P{99'999}},
      {"100.0", P{100'000}},
      {"100.001", std::nullopt},
      {"99.9999", std::nullopt},
      {"-1", std::nullopt},
      {"50,", std::nullopt},
      {"5.", std::nullopt},
      {".5", std::nullopt},
      {"1e2", std::nullopt},
      {"", std::nullopt},
      {"1,2,3,4,5,6,7,8,9,10,11", std::nullopt},
  };
  for (const auto& [text, parsed] : cases) {
    SCOPED_TRACE(text);
    std::string why;
    EXPECT_EQ(ParsePercentiles(text, &why), parsed) << why;
  }
  EXPECT_EQ(PercentileName(50'000), "median");
  EXPECT_EQ(PercentileName(90'000), "p90");
  EXPECT_EQ(PercentileName(99'900), "p99.9");
  EXPECT_EQ(PercentileName(250), "p0.25");
}

}  // namespace
}  // namespace korvan
