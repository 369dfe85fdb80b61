// The one threshold rule and the value range of the events table's filter, on
// each state of a value at and about its bounds; and what a filter is said to
// keep in a file of only its events.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "export/statistics/threshold_rule.hpp"
#include "export/views/event_filter.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {
namespace {

using State = ColumnValue::State;
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ThresholdRule, AtOrAboveForEveryState) {
  struct Case {
    ColumnValue value;
    double threshold;
    bool reaches;
  } cases[] = {
      {{State::Number, 500}, 500, true},  // at it: counted, as the statistics count
      {{State::Number, 499.999}, 500, false},
      {{State::Number, -10}, -10.5, true},
      // An overflow carries its limit: it reaches every threshold up to it.
      {{State::Overflow, 147}, 147, true},
      {{State::Overflow, 147}, 146, true},
      {{State::Overflow, 147}, 147.1, false},
      {{State::Infinite, kInf}, 1e308, true},
      {{State::None, 0}, -1e300, false},
      {{State::Number, std::nan("")}, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AtOrAbove(c.value, c.threshold), c.reaches)
        << static_cast<int>(c.value.state) << " " << c.value.value << " at " << c.threshold;
  }
}

TEST(EventFilter, ValueRangeAndStates) {
  RowFilter range;
  range.least = 10;
  range.most = 20;
  RowFilter from;
  from.least = 10;
  RowFilter overflows;
  overflows.states = StateBit(State::Overflow) | StateBit(State::Infinite);
  struct Case {
    const char* what;
    const RowFilter& filter;
    ColumnValue value;
    bool within;
  } cases[] = {
      {"the least", range, {State::Number, 10}, true},
      {"the most", range, {State::Number, 20}, true},
      {"below", range, {State::Number, 9.99}, false},
      {"above", range, {State::Number, 20.01}, false},
      // An overflow lies above any bound: within a range open upwards only.
      {"an overflow below the most", range, {State::Overflow, 15}, false},
      {"an overflow, from the least on", from, {State::Overflow, 15}, true},
      {"beyond a float", range, {State::Infinite, kInf}, false},
      {"beyond a float, from the least on", from, {State::Infinite, kInf}, true},
      {"empty", from, {State::None, 0}, false},
      {"a state kept", overflows, {State::Overflow, 15}, true},
      {"a state not kept", overflows, {State::Number, 15}, false},
      {"no bound, every state", RowFilter{}, {State::None, 0}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(WithinValues(c.value, c.filter), c.within) << c.what;
}

TEST(EventFilter, WhatAFilterKeepsIsSaid) {
  ValueColumns field;
  field.layout = ColumnLayout::PeakAverage;
  field.unit = "V/m";
  ValueColumns esd;
  esd.unit = "V";
  RowFilter every;
  EXPECT_EQ(FilterNote(every, field), "");
  RowFilter all;
  all.range = EntryRange{1000, 5000};
  all.atOrAbove = 100;
  all.column = 1;
  all.least = 1;
  all.most = 2.5;
  all.states = StateBit(State::Number) | StateBit(State::Overflow);
  EXPECT_EQ(FilterNote(all, field),
            "events 1001 to 5000; peak or average at or above 100 V/m; average from 1 V/m to "
            "2.5 V/m; average: numbers, overflows only");
  RowFilter some;
  some.most = 0.001;
  EXPECT_EQ(FilterNote(some, esd), "value at or below 0.001 V");
}

}  // namespace
}  // namespace korvan
