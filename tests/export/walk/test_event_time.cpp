// The events' dates and times: time stamps as times of day in 24-hour form,
// the days counted on at each midnight from the record's start time, and no
// time at all for a stamp that is no time of day.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "export/walk/event_time.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

namespace chr = std::chrono;

struct Stamp {
  std::uint8_t seconds, minutes, hours;
};

std::string Hex(const Stamp& s) {
  char text[32];
  std::snprintf(text, sizeof text, "%02X %02X %02X", s.seconds, s.minutes, s.hours);
  return text;
}

TEST(EventTime, TimeStampsAsTimesOfDay) {
  struct Case {
    Stamp stamp;
    std::int32_t seconds;  // -1: no time of day
  } cases[] = {
      {{0x07, 0x05, 0x49}, 9 * 3600 + 5 * 60 + 7},     // 9:05:07 AM
      {{0x00, 0x15, 0x21}, 21 * 3600 + 15 * 60},       // 21:15:00
      {{0x00, 0x30, 0x72}, 12 * 3600 + 30 * 60},       // 12:30:00 PM is half past noon
      {{0x00, 0x30, 0x52}, 30 * 60},                   // 12:30:00 AM is half past midnight
      {{0x59, 0x59, 0x61}, 13 * 3600 + 59 * 60 + 59},  // 1:59:59 PM
      {{0x59, 0x59, 0x71}, 86399},                     // 11:59:59 PM
      {{0x00, 0x00, 0x00}, 0},
      {{0x59, 0x59, 0x23}, 86399},  // bit 5 is a digit in the 24-hour form
      {{0x00, 0x00, 0x24}, -1},     // hour 24
      {{0x00, 0x00, 0x0A}, -1},     // a digit beyond 9
      {{0x00, 0x60, 0x10}, -1},     // minute 60
      {{0x5A, 0x00, 0x10}, -1},     // seconds 5A
      {{0x60, 0x00, 0x10}, -1},     // second 60
      {{0x00, 0x00, 0x40}, -1},     // 12-hour form, hour 0
      {{0x00, 0x00, 0x53}, -1},     // 12-hour form, hour 13
      {{0x00, 0x00, 0x4A}, -1},     // 12-hour form, a digit beyond 9
      // The CSV prints the 12-hour form's low five bits only, whatever bit 7 holds.
      {{0x00, 0x00, 0xC5}, 5 * 3600},
      {{0x00, 0x00, 0x85}, -1},  // 24-hour form: hour 85
      {{0xFF, 0xFF, 0xFF}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.stamp));
    EXPECT_EQ(TimeOfDay(c.stamp.seconds, c.stamp.minutes, c.stamp.hours), c.seconds);
  }
}

std::vector<std::uint8_t> HeaderStartingAt(const Stamp& start) {
  build::Record r(0);
  r.StartTime(start.seconds, start.minutes, start.hours);
  return r.Bytes();
}

TEST(EventTime, AnEarlierTimeIsOnTheNextDay) {
  constexpr std::int64_t kDay = kSecondsPerDay;
  constexpr std::int64_t kNone = -1;
  struct Case {
    std::string what;
    Stamp start;
    std::vector<Stamp> stamps;
    std::vector<std::int64_t> seconds;  // kNone: no time
  } cases[] = {
      {"the same second twice stays on the day",
       {0x58, 0x59, 0x23},
       {{0x58, 0x59, 0x23}, {0x58, 0x59, 0x23}, {0x59, 0x59, 0x23}},
       {86398, 86398, 86399}},
      {"past midnight",
       {0x50, 0x59, 0x23},
       {{0x50, 0x59, 0x23}, {0x58, 0x59, 0x23}, {0x02, 0x00, 0x00}, {0x10, 0x00, 0x00}},
       {86390, 86398, kDay + 2, kDay + 10}},
      {"12-hour times past midnight: 11:59:05 PM, then 12:00:05 AM",
       {0x05, 0x59, 0x71},
       {{0x05, 0x59, 0x71}, {0x05, 0x00, 0x52}, {0x05, 0x00, 0x41}},
       {86345, kDay + 5, kDay + 3605}},
      {"12-hour times past noon stay on the day: 11:59 AM, 12:00 PM, 1:00 PM",
       {0x00, 0x59, 0x51},
       {{0x00, 0x59, 0x51}, {0x00, 0x00, 0x72}, {0x00, 0x00, 0x61}},
       {11 * 3600 + 59 * 60, 12 * 3600, 13 * 3600}},
      {"a first event earlier than the start time is on the next day",
       {0x00, 0x00, 0x22},
       {{0x00, 0x00, 0x21}, {0x00, 0x00, 0x23}},
       {kDay + 21 * 3600, kDay + 23 * 3600}},
      {"several midnights",
       {0x00, 0x00, 0x12},
       {{0x00, 0x00, 0x12}, {0x00, 0x00, 0x06}, {0x00, 0x00, 0x05}, {0x00, 0x00, 0x04}},
       {12 * 3600, kDay + 6 * 3600, 2 * kDay + 5 * 3600, 3 * kDay + 4 * 3600}},
      {"a stamp that is no time has none and leaves the clock where it was",
       {0x00, 0x00, 0x10},
       {{0x00, 0x00, 0x10},
        {0x00, 0x00, 0x99},
        {0x00, 0x00, 0x11},
        {0x00, 0x6A, 0x05},
        {0x00, 0x00, 0x05}},
       {10 * 3600, kNone, 11 * 3600, kNone, kDay + 5 * 3600}},
      {"a start time that is no time: the first event starts the clock",
       {0x00, 0x00, 0x3F},
       {{0x00, 0x00, 0x03}, {0x00, 0x00, 0x02}},
       {3 * 3600, kDay + 2 * 3600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto header = HeaderStartingAt(c.start);
    EventClock clock(std::span<const std::uint8_t, kHeaderSize>(header.data(), kHeaderSize));
    ASSERT_EQ(c.stamps.size(), c.seconds.size());
    for (std::size_t i = 0; i < c.stamps.size(); ++i) {
      SCOPED_TRACE("event " + std::to_string(i + 1));
      const EventTime t = clock.Next(c.stamps[i].seconds, c.stamps[i].minutes, c.stamps[i].hours);
      EXPECT_EQ(t.valid, c.seconds[i] != kNone);
      if (t.valid) {
        EXPECT_EQ(t.seconds, c.seconds[i]);
      }
    }
  }
}

TEST(EventTime, DaysAfterTheStartDateEndAtTheLastFourDigitYear) {
  using chr::year;
  const chr::year_month_day leap = year(2024) / 2 / 28;
  EXPECT_EQ(DayAfter(leap, 0), chr::sys_days(leap));
  EXPECT_EQ(DayAfter(leap, 1), chr::sys_days(year(2024) / 2 / 29));
  EXPECT_EQ(DayAfter(leap, 2), chr::sys_days(year(2024) / 3 / 1));
  EXPECT_EQ(DayAfter(year(2025) / 12 / 31, 1), chr::sys_days(year(2026) / 1 / 1));
  const chr::year_month_day late = year(9999) / 12 / 30;
  EXPECT_EQ(DayAfter(late, 1), chr::sys_days(year(9999) / 12 / 31));
  EXPECT_EQ(DayAfter(late, 2), std::nullopt);
  EXPECT_EQ(DayAfter(year(1980) / 1 / 1, 300'000'000), std::nullopt);
}

}  // namespace
}  // namespace korvan
