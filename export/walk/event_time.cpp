#include "export/walk/event_time.hpp"

namespace korvan {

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
