// The record's start date against the date its summary line prints: the same
// bytes in both the 24-hour and the 12-hour form, a year ending in the two
// digits shown, and no date where the bytes are no calendar date.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "recording/header_decoder.hpp"
#include "recording/record_date.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using build::Record;
using std::chrono::year_month_day;
namespace chr = std::chrono;

constexpr std::uint8_t kTwentyFourHour = 0x14;
constexpr std::uint8_t kTwelveHourPm = 0x62;

struct Header {
  std::vector<std::uint8_t> bytes;
  std::span<const std::uint8_t, kHeaderSize> span() const {
    return std::span<const std::uint8_t, kHeaderSize>(bytes.data(), kHeaderSize);
  }
};

Header Make(std::uint8_t day, std::uint8_t month, std::uint8_t year, std::uint8_t hours) {
  Record r(0);
  r.Date(day, month, year).StartTime(0, 0, hours);
  return {r.Bytes()};
}

// "dd/mm/yy" or "mm/dd/yy" as the summary line prints it.
std::string PrintedDate(const Header& h) {
  const std::string line = DecodeHeader(h.span(), 0).line;
  const auto from = line.find("Date :") + 6;
  return line.substr(from, line.find(' ', from) - from);
}

std::string TwoDigits(unsigned v) {
  return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

TEST(RecordDate, ReadsTheDateTheSummaryLineShows) {
  struct Case {
    std::uint8_t day, month, year;
    std::optional<year_month_day> date;
  } cases[] = {
      {0x14, 0x03, 0x45, chr::year(2025) / 3 / 14},
      {0x31, 0x12, 0x44, chr::year(2024) / 12 / 31},
      {0x01, 0x01, 0x20, chr::year(2000) / 1 / 1},
      {0x29, 0x02, 0x44, chr::year(2024) / 2 / 29},  // leap year
      {0x29, 0x02, 0x20, chr::year(2000) / 2 / 29},  // leap year: divisible by 400
      {0x28, 0x02, 0x43, chr::year(2023) / 2 / 28},
      {0x30, 0x04, 0x46, chr::year(2026) / 4 / 30},
      {0x15, 0x06, 0x99, chr::year(2079) / 6 / 15},  // the highest year count
      // Below 0x20 the summary line wraps the year into 0 to 99: 0x19 shows
      // "99" and 0x00 shows "80", the years 1999 and 1980.
      {0x15, 0x06, 0x19, chr::year(1999) / 6 / 15},
      {0x15, 0x06, 0x00, chr::year(1980) / 6 / 15},
      {0x29, 0x02, 0x16, chr::year(1996) / 2 / 29},
      // No calendar date.
      {0x29, 0x02, 0x43, std::nullopt},  // a common year
      {0x29, 0x02, 0x17, std::nullopt},  // 1997
      {0x31, 0x04, 0x45, std::nullopt},  // April has 30 days
      {0x32, 0x01, 0x45, std::nullopt},
      {0x00, 0x03, 0x45, std::nullopt},  // day 0
      {0x14, 0x00, 0x45, std::nullopt},  // month 0
      {0x14, 0x13, 0x45, std::nullopt},  // month 13
      {0x1A, 0x03, 0x45, std::nullopt},  // a nibble above 9 ...
      {0xA1, 0x03, 0x45, std::nullopt},
      {0x14, 0x0A, 0x45, std::nullopt},  // ... 0x0A is no October
      {0x14, 0x03, 0x4F, std::nullopt},
      {0x14, 0x03, 0xA0, std::nullopt},
      {0xFF, 0xFF, 0xFF, std::nullopt},
  };
  for (const Case& c : cases) {
    for (const std::uint8_t hours : {kTwentyFourHour, kTwelveHourPm}) {
      const Header h = Make(c.day, c.month, c.year, hours);
      const std::string printed = PrintedDate(h);
      SCOPED_TRACE(printed + (hours == kTwelveHourPm ? " (12-hour form)" : " (24-hour form)"));
      const std::optional<year_month_day> date = RecordDate(h.span());
      ASSERT_EQ(date, c.date);
      if (!date) continue;
      // The same day and month whichever order the line prints them in, and a
      // year ending in the two digits it shows.
      const std::string day = TwoDigits(static_cast<unsigned>(date->day()));
      const std::string month = TwoDigits(static_cast<unsigned>(date->month()));
      const std::string year = TwoDigits(static_cast<unsigned>(static_cast<int>(date->year())));
      EXPECT_EQ(printed, hours == kTwelveHourPm ? month + "/" + day + "/" + year
                                                : day + "/" + month + "/" + year);
    }
  }
}

}  // namespace
}  // namespace korvan
