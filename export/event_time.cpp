#include "export/event_time.hpp"

namespace korvan {

namespace {

// -1 for a byte that is not two decimal digits up to `highest`.
constexpr std::int32_t Bcd(int b, int highest) {
  const int tens = b >> 4;
  const int ones = b & 0x0F;
  if (tens > 9 || ones > 9 || 10 * tens + ones > highest) return -1;
  return 10 * tens + ones;
}

// Each byte's seconds, -1 where it is no part of a time of day, so that a time
// stamp costs three look-ups.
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

constexpr TimeTables kTimeTables = MakeTimeTables();

}  // namespace

std::int32_t TimeOfDay(std::uint8_t seconds, std::uint8_t minutes, std::uint8_t hours) {
  const std::int32_t h = kTimeTables.hours[hours];
  const std::int32_t m = kTimeTables.minutes[minutes];
  const std::int32_t s = kTimeTables.seconds[seconds];
  if (h < 0 || m < 0 || s < 0) return -1;
  return h + m + s;
}

EventClock::EventClock(std::span<const std::uint8_t, kHeaderSize> header)
    : previous_(TimeOfDay(header[header::kStartSeconds], header[header::kStartMinutes],
                          header[header::kStartHours])) {}

std::optional<std::chrono::sys_days> DayAfter(std::chrono::year_month_day start,
                                              std::int64_t days) {
  using namespace std::chrono;
  constexpr sys_days kLastDay = year(9999) / December / 31;
  const sys_days first(start);
  if (days < 0 || days > (kLastDay - first).count()) return std::nullopt;
  return first + std::chrono::days(days);
}

}  // namespace korvan
