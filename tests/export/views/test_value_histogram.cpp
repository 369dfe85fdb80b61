// A record's values as a histogram and an exceedance curve: every number in
// one bin, the curve the count at or above each value as the statistics count
// it, of a reduced record and of one whose every event is a point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "export/statistics/threshold_rule.hpp"
#include "export/views/value_histogram.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using State = ColumnValue::State;

std::vector<ValueCount> Values() {
  return {{{State::Number, -2}, 3},
          {{State::Number, 0.001}, 5},
          {{State::Number, 0.01}, 1},
          {{State::Number, 0.5}, 7},
          {{State::Number, 10}, 2},
          {{State::Overflow, 20}, 4},
          {{State::Infinite, std::numeric_limits<double>::infinity()}, 1},
          {{State::None, 0}, 6}};
}

TEST(ValueHistogram, EveryNumberInOneBinOfOneWidthOrRatio) {
  const auto values = Values();
  const Histogram linear = HistogramOf(values, 4, false);
  ASSERT_EQ(linear.counts.size(), 4U);
  EXPECT_EQ(linear.edges.front(), -2);
  EXPECT_EQ(linear.edges.back(), 10);
  EXPECT_EQ(linear.edges[1], 1);
  EXPECT_EQ(linear.counts, (std::vector<std::uint64_t>{3 + 5 + 1 + 7, 0, 0, 2}));
  EXPECT_EQ(linear.overflows, 4U);
  EXPECT_EQ(linear.infinite, 1U);
  EXPECT_EQ(linear.none, 6U);
  // Decades: from the least above zero, a decade a bin; what lies at or below zero, outside.
  const Histogram log = HistogramOf(values, 4, true);
  ASSERT_EQ(log.counts.size(), 4U);
  EXPECT_EQ(log.edges.front(), 0.001);
  EXPECT_EQ(log.edges.back(), 10);
  EXPECT_NEAR(log.edges[2], 0.1, 1e-15);
  EXPECT_EQ(log.counts, (std::vector<std::uint64_t>{5, 1, 7, 2}));
  EXPECT_EQ(log.outside, 3U);
  // One value alone: one bin.
  const std::vector<ValueCount> one{{{State::Number, 4}, 9}};
  EXPECT_EQ(HistogramOf(one, 10, false).counts, std::vector<std::uint64_t>{9});
  EXPECT_TRUE(HistogramOf({}, 10, false).counts.empty());
}

TEST(ValueHistogram, TheExceedanceCurveCountsAtOrAboveEachValue) {
  const auto values = Values();
  const std::vector<Exceedance> curve = ExceedanceOf(values);
  ASSERT_EQ(curve.size(), 7U);
  EXPECT_TRUE(std::isinf(curve.front().value));
  for (const Exceedance& point : curve) {
    std::uint64_t reaching = 0;
    for (const ValueCount& v : values) reaching += AtOrAbove(v.value, point.value) ? v.count : 0;
    EXPECT_EQ(point.events, reaching) << point.value;
  }
  EXPECT_EQ(curve.back().events, 23U);  // every value but the empty ones
}

TEST(ValueHistogram, TheDistributionOfAReducedRecordAndOfItsEveryPoint) {
  build::Record r(7);
  r.Levels(1269, 769).Options(1);
  std::vector<int> peaks;
  std::vector<int> averages;
  for (int i = 0; i < 3000; ++i) {
    peaks.push_back(i % 97 == 1 ? 1500 : 1000 + (i * 37) % 300);
    averages.push_back(1000 + (i * 11) % 200);
  }
  testing::AddEntries(r, 3600, 1, peaks, averages);
  build::Recording file;
  file.Add(r, 512);
  MemoryInput input(file.bytes());
  NoProgress quiet;
  const ListedRecord listed{512, 1, 1};
  const RecordSeries reduced = ReadRecordSeries(input, listed, 100, quiet);
  const RecordSeries every = ReadRecordSeries(input, listed, 0, quiet);
  ASSERT_FALSE(reduced.columns.empty());
  ASSERT_TRUE(every.columns.empty());
  for (std::size_t s = 0; s < 2; ++s) {
    const auto a = DistributionOf(reduced, s);
    const auto b = DistributionOf(every, s);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].value.state, b[i].value.state);
      EXPECT_EQ(a[i].value.value, b[i].value.value);
      EXPECT_EQ(a[i].count, b[i].count);
    }
    EXPECT_EQ(ExceedanceOf(a).back().events, 3000U);
  }
}

}  // namespace
}  // namespace korvan
