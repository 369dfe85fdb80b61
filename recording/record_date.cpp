#include "recording/record_date.hpp"

#include "recording/bytes.hpp"

namespace korvan {

namespace {

constexpr int kFirstYear = 1980;  // year count 0
constexpr int kYearsBeforeShown = 20;

int BcdCount(std::uint8_t b) {
  return 10 * bytes::HighNibble(b) + bytes::LowNibble(b);
}

bool IsBcd(std::uint8_t b) {
  return bytes::HighNibble(b) <= 9 && bytes::LowNibble(b) <= 9;
}

}  // namespace

int ShownYear(std::uint8_t yearByte) {
  const int year = BcdCount(yearByte) - kYearsBeforeShown;
  return yearByte < 0x20 ? (year % 100 + 100) % 100 : year;
}

std::optional<std::chrono::year_month_day> RecordDate(
    std::span<const std::uint8_t, kHeaderSize> header) {
  const std::uint8_t day = header[header::kStartDay];
  const std::uint8_t month = header[header::kStartMonth];
  const std::uint8_t year = header[header::kStartYear];
  if (!IsBcd(day) || !IsBcd(month) || !IsBcd(year)) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(kFirstYear + BcdCount(year)),
                                         std::chrono::month(static_cast<unsigned>(BcdCount(month))),
                                         std::chrono::day(static_cast<unsigned>(BcdCount(day)))};
  if (!date.ok()) return std::nullopt;
  return date;
}

}  // namespace korvan
