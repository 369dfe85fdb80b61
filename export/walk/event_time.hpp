// When each event of a record happened, for the outputs that carry real dates
// and times (the workbook, the tidy CSV): its time stamp as a time of day in
// 24-hour form, on the record's start day or a later one.
//
// - 12-hour times are made 24-hour: 12 AM is 0 h, 12 PM is 12 h.
// - A time earlier than the one before it is on the next day; the first
//   event's is compared with the record's start time.
// - A time stamp that is no time of day (a digit beyond 9, minutes or seconds
//   beyond 59, an hour beyond 23, or outside 1 to 12 in the 12-hour form) has
//   no time: the event is written without one, and the days go on counting
//   from the last time that was one.
// - The day is a calendar date where the record's header holds one
//   (RecordDate); otherwise the outputs give the time of day alone.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "recording/layout.hpp"

namespace korvan {

inline constexpr std::int32_t kSecondsPerDay = 86400;

namespace event_time {

// -1 for a byte that is not two decimal digits up to `highest`.
constexpr std::int32_t Bcd(int b, int highest) {
  const int tens = b >> 4;
  const int ones = b & 0x0F;
  if (tens > 9 || ones > 9 || 10 * tens + ones > highest) return -1;
  return 10 * tens + ones;
}

// Each byte's seconds, -1 where it is no part of a time of day, so that a time
// stamp costs three look-ups (inlined into every walk that keeps the clock).
struct TimeTables {
  std::array<std::int32_t, 256> hours{}, minutes{}, seconds{};
};

constexpr TimeTables MakeTimeTables() {
  TimeTables t;
  for (int b = 0; b < 256; ++b) {
    const auto i = static_cast<std::size_t>(b);
    std::int32_t hour = Bcd(b, 23);
    if ((b & kTwelveHourBit) != 0) {
      // The 12-hour form as the CSV prints it: the hour is the low five bits.
      const std::int32_t twelve = Bcd(b & kTwelveHourMask, 12);
      hour = twelve < 1 ? -1 : twelve % 12 + ((b & kPmBit) != 0 ? 12 : 0);
    }
    t.hours[i] = hour < 0 ? -1 : 3600 * hour;
    const std::int32_t sixty = Bcd(b, 59);
    t.minutes[i] = sixty < 0 ? -1 : 60 * sixty;
    t.seconds[i] = sixty;
  }
  return t;
}

inline constexpr TimeTables kTimeTables = MakeTimeTables();

}  // namespace event_time

// The seconds from midnight of a time stamp's bytes as the CSV prints them, or
// -1 where they are no time of day.
inline std::int32_t TimeOfDay(std::uint8_t seconds, std::uint8_t minutes, std::uint8_t hours) {
  const std::int32_t h = event_time::kTimeTables.hours[hours];
  const std::int32_t m = event_time::kTimeTables.minutes[minutes];
  const std::int32_t s = event_time::kTimeTables.seconds[seconds];
  if (h < 0 || m < 0 || s < 0) return -1;
  return h + m + s;
}

struct EventTime {
  bool valid = false;        // false: the time stamp is no time of day
  std::int64_t seconds = 0;  // from midnight of the record's start day; later days add 86400
};

// The events' times in entry order.
class EventClock {
 public:
  // Starts from the record's start time (header bytes 98 to 100), where that
  // is a time of day, else from the first event's time.
  explicit EventClock(std::span<const std::uint8_t, kHeaderSize> header);

  // Where the clock stands before an entry: enough to go on from there, so
  // that a stretch of a record read on its own gets the times a walk from the
  // start gives it.
  struct State {
    std::int64_t midnight = 0;
    std::int32_t previous = -1;
    bool operator==(const State&) const = default;
  };
  explicit EventClock(State state) : midnight_(state.midnight), previous_(state.previous) {}
  State state() const { return {midnight_, previous_}; }

  EventTime Next(std::uint8_t seconds, std::uint8_t minutes, std::uint8_t hours) {
    const std::int32_t time = TimeOfDay(seconds, minutes, hours);
    if (time < 0) return {};
    if (time < previous_) midnight_ += kSecondsPerDay;
    previous_ = time;
    return {true, midnight_ + time};
  }

 private:
  std::int64_t midnight_ = 0;   // of the current day, from the start day's
  std::int32_t previous_ = -1;  // the last time of day, or the start time
};

// The calendar day `days` after the record's start date, or nothing beyond
// 9999-12-31, the last day of four-digit years and of a spreadsheet's dates
// (an absurd record of millions of midnights could count that far).
std::optional<std::chrono::sys_days> DayAfter(std::chrono::year_month_day start, std::int64_t days);

}  // namespace korvan
