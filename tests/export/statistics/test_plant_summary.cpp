// A plant's summary against answers worked out by hand: two recordings of
// known events (an RF one of two records, an ESD one) and one that could not
// be read, per recording, ranked and in total.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "export/statistics/plant_summary.hpp"
#include "export/statistics/record_statistics.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

namespace chr = std::chrono;
using build::Record;
using State = ColumnValue::State;
using testing::Bcd;

struct Event {
  int reading;
  int seconds;  // of 14 March 2025
};

Record Timed(Record r, const std::vector<Event>& events) {
  r.Date(0x14, 0x03, 0x45);
  for (const Event& e : events) {
    r.AddEntry({static_cast<std::int16_t>(e.reading), Bcd(e.seconds % 60), Bcd(e.seconds / 60 % 60),
                Bcd(e.seconds / 3600), 1290, 0});
  }
  return r;
}

// RF on its dBm scale: reading r is (r − 1300) / 10 dBm, above 1300 an overflow.
Record Rf(const std::vector<Event>& events) {
  Record r(10);
  r.Levels(1100, 1000).Options(2).Attenuation(0);
  return Timed(std::move(r), events);
}

// ESD_CDM: a reading far above the calibration table's last count is 999 V.
Record Cdm(const std::vector<Event>& events) {
  Record r(0);
  r.Calibration(testing::kCalibrationCounts).Levels(3000, 2000).Distance(1.5F);
  return Timed(std::move(r), events);
}

RecordStatistics StatsOf(const Record& record, std::int32_t listNumber,
                         const StatisticsOptions& options) {
  build::Recording file;
  file.Add(record, 512);
  MemoryInput in(file.bytes());
  NoProgress quiet;
  return StatisticsOf(in, ListedRecord{512, listNumber, 1}, options, quiet);
}

constexpr int H(int hours, int minutes = 0, int seconds = 0) {
  return hours * 3600 + minutes * 60 + seconds;
}

chr::sys_seconds At(int seconds) {
  return chr::sys_days(chr::year(2025) / chr::March / 14) + chr::seconds(seconds);
}

PlantSummary SummaryOf(const StatisticsOptions& options) {
  PlantSummaryBuilder builder(options);
  // -10 dBm, an overflow, -5 dBm; then -1 and -0.5 dBm.
  builder.Add("a.esd",
              StatsOf(Rf({{1200, H(10)}, {1310, H(10, 0, 10)}, {1250, H(10, 0, 20)}}), 1, options));
  builder.Add("a.esd", StatsOf(Rf({{1290, H(12)}, {1295, H(12, 0, 30)}}), 2, options));
  // 999 V (the range's top), then a level within the table.
  builder.Add("b.esd", StatsOf(Cdm({{3000, H(9)}, {1500, H(9, 1)}}), 1, options));
  builder.Failed("c.esd", "not valid data");
  return builder.Finish();
}

TEST(PlantSummary, PerRecordingRankedAndInTotal) {
  StatisticsOptions options;
  options.thresholds = {{-6, "dBm"}, {0, "dBm"}, {5, "V"}};
  const PlantSummary p = SummaryOf(options);
  ASSERT_EQ(p.recordings.size(), 3U);

  const RecordingSummary& a = p.recordings[0];
  EXPECT_EQ(a.recording, "a.esd");
  EXPECT_EQ(a.records, 2U);
  EXPECT_EQ(a.incomplete, 0U);
  EXPECT_EQ(a.events, 5U);
  EXPECT_EQ(a.modes, std::vector<std::string>{"RF"});
  EXPECT_EQ(a.settings.size(), 1U);  // both records' monitor settings are the same
  EXPECT_EQ(a.first, At(H(10)));
  EXPECT_EQ(a.last, At(H(12, 0, 30)));
  EXPECT_EQ(a.monitoredSeconds, 20 + 30);
  EXPECT_EQ(a.atOrAbove, (std::vector<std::uint64_t>{4, 1, 0}));
  EXPECT_EQ(a.EventsPerHour(), 5 * 3600.0 / 50);
  ASSERT_EQ(a.largest.size(), 1U);
  EXPECT_EQ(a.largest[0].value.state, State::Overflow);
  EXPECT_EQ(a.largest[0].unit, "dBm");
  EXPECT_EQ(a.largest[0].record, 1);
  EXPECT_EQ(a.largest[0].at.event, 2U);
  EXPECT_EQ(a.largest[0].when, At(H(10, 0, 10)));

  const RecordingSummary& b = p.recordings[1];
  EXPECT_EQ(b.events, 2U);
  EXPECT_EQ(b.atOrAbove, (std::vector<std::uint64_t>{0, 0, 2}));
  ASSERT_EQ(b.largest.size(), 1U);
  EXPECT_EQ(b.largest[0].value.value, 999.0);
  EXPECT_EQ(b.largest[0].when, At(H(9)));

  const RecordingSummary& c = p.recordings[2];
  EXPECT_EQ(c.failure, "not valid data");
  EXPECT_EQ(c.records, 0U);
  EXPECT_FALSE(c.EventsPerHour());

  // By the events at or above -6 dBm; equal counts in the order given.
  EXPECT_EQ(p.ranking, (std::vector<std::size_t>{0, 1, 2}));

  const RecordingSummary& total = p.total;
  EXPECT_EQ(total.recording, "");
  EXPECT_EQ(total.records, 3U);
  EXPECT_EQ(total.events, 7U);
  EXPECT_EQ(total.first, At(H(9)));
  EXPECT_EQ(total.last, At(H(12, 0, 30)));
  EXPECT_EQ(total.monitoredSeconds, 50 + 60);
  EXPECT_EQ(total.atOrAbove, (std::vector<std::uint64_t>{4, 1, 2}));
  ASSERT_EQ(total.largest.size(), 2U);  // one per unit
  EXPECT_EQ(total.largest[0].recording, "a.esd");
  EXPECT_EQ(total.largest[1].recording, "b.esd");
  EXPECT_EQ(total.modes, (std::vector<std::string>{"RF", "ESD_CDM"}));

  // One day, 14 March 2025, every event in the 06:00 shift: a's is the worst
  // by -6 dBm.
  ASSERT_EQ(p.days.size(), 1U);
  const PlantDay& day = p.days[0];
  EXPECT_EQ(day.date, chr::sys_days(chr::year(2025) / chr::March / 14));
  EXPECT_EQ(day.events, 7U);
  EXPECT_EQ(day.atOrAbove, (std::vector<std::uint64_t>{4, 1, 2}));
  ASSERT_TRUE(day.worst);
  EXPECT_EQ(day.worst->recording, 0U);
  EXPECT_EQ(p.shifts[day.worst->shift], 6 * 60);
  EXPECT_EQ(day.worst->events, 5U);
  EXPECT_EQ(day.worst->atOrAboveFirst, 4U);
  // The one shift holds both recordings' events; a has the most at -6 dBm.
  ASSERT_EQ(day.shifts.size(), 1U);
  EXPECT_EQ(day.shifts[0].events, 7U);
  EXPECT_EQ(day.shifts[0].atOrAbove, (std::vector<std::uint64_t>{4, 1, 2}));
  EXPECT_EQ(day.shifts[0].most, 0U);
  EXPECT_EQ(p.moreDays, 0U);
}

TEST(PlantSummary, TheWorstShiftByTheFirstThresholdAndTheDaysCap) {
  StatisticsOptions options;
  options.thresholds = {{5, "V"}, {-6, "dBm"}};
  options.shifts = {0, 10 * 60};
  PlantSummary p = SummaryOf(options);
  ASSERT_EQ(p.days.size(), 1U);
  // b's two events at 09:00 in the 00:00 shift; a's none of volts.
  ASSERT_TRUE(p.days[0].worst);
  EXPECT_EQ(p.days[0].worst->recording, 1U);
  EXPECT_EQ(p.days[0].worst->shift, 0U);
  EXPECT_EQ(p.days[0].worst->atOrAboveFirst, 2U);
  // Each shift of the day across the recordings: b's two in the 00:00 one,
  // a's five from 10:00, none of them of volts.
  struct Expected {
    std::size_t shift;
    std::uint64_t events;
    std::vector<std::uint64_t> atOrAbove;
    std::optional<std::size_t> most;
  };
  const std::vector<Expected> expected = {{0, 2, {2, 0}, 1U}, {1, 5, {0, 4}, std::nullopt}};
  ASSERT_EQ(p.days[0].shifts.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const PlantDayShift& got = p.days[0].shifts[i];
    EXPECT_EQ(got.shift, expected[i].shift) << i;
    EXPECT_EQ(got.events, expected[i].events) << i;
    EXPECT_EQ(got.atOrAbove, expected[i].atOrAbove) << i;
    EXPECT_EQ(got.most, expected[i].most) << i;
  }
  // Above a threshold no event reaches, no shift is the worst.
  options.thresholds = {{1000, "V"}};
  EXPECT_FALSE(SummaryOf(options).days[0].worst);
  // Past the cap the days are counted together.
  options.mostDays = 0;
  p = SummaryOf(options);
  EXPECT_TRUE(p.days.empty());
  EXPECT_EQ(p.moreDays, 3U) << "one for each record, which lists none itself";
  EXPECT_EQ(p.moreDaysEvents, 7U);
}

TEST(PlantSummary, RankedByTheFirstThresholdOrByEvents) {
  StatisticsOptions volts;
  volts.thresholds = {{5, "V"}, {-6, "dBm"}};
  EXPECT_EQ(SummaryOf(volts).ranking, (std::vector<std::size_t>{1, 0, 2}));
  // Without thresholds: by events, a's 5 before b's 2.
  const PlantSummary plain = SummaryOf({});
  EXPECT_EQ(plain.ranking, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_TRUE(plain.total.atOrAbove.empty());
}

}  // namespace
}  // namespace korvan
