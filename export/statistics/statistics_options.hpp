// What a record's statistics are asked for: the thresholds to count events
// at or above, each in a unit of the sensor families, and the shifts by their
// start times. Both are read from text as people type them: "100V", "2 V/m",
// "1e-3W/m2", "06:00,14:00,22:00".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

struct Threshold {
  double value = 0;
  std::string unit;  // as the families spell it (UTF-8): "V", "dBµV/m", "W/m²"

  // "100 V", "1e-03 W/m²": the value as the shortest text that reads back as it.
  std::string Text() const;
  bool operator==(const Threshold&) const = default;
};

// A threshold as typed: a number (decimal point, optional exponent, optional
// sign) and a unit, a blank between them or not. The unit is one the families'
// values are in, spelt as they spell it or with ASCII in place of their
// non-ASCII letters: "W/m2" for "W/m²", "dBuV" for "dBµV", "dBuV/m" for
// "dBµV/m". Nothing, with the reason in `why`, for anything else.
std::optional<Threshold> ParseThreshold(std::string_view text, std::string* why = nullptr);

// Every unit a record's values can be in, each once, in the families' order.
std::vector<std::string_view> KnownUnits();

// A shift begins at a time of day, in whole minutes, and lasts until the next
// one begins; the last one goes on past midnight into the first one of the
// next day, and belongs to the day it began.
inline constexpr std::int32_t kMinutesPerDay = 24 * 60;

// Start times "HH:MM" (or "H:MM"), separated by commas, each once: the minutes
// of the day, in increasing order. Nothing, with the reason in `why`, for
// anything else.
std::optional<std::vector<std::int32_t>> ParseShifts(std::string_view text,
                                                     std::string* why = nullptr);

// "06:00".
std::string ShiftName(std::int32_t startMinute);

// The per-day tables list the first days with events, at most this many: a
// monitor records for months at most, while a clock that steps back (a
// glitching monitor, a damaged file) passes a midnight at every step, a day
// for every other event. The days after them are counted together.
inline constexpr std::size_t kMostDays = 1000;
// The table per shift of each day lists the shifts of as many days, at most
// this many rows of them for each day listed.
inline constexpr std::size_t kMostShiftsPerDay = 10;

// Percentiles in thousandths of a percent (99.9 is 99900), so that the rank
// of one is exact: at most this many, each from 0 to 100 with at most three
// decimals, as typed "50,95,99.9".
inline constexpr std::size_t kMostPercentiles = 10;
inline constexpr std::uint32_t kPercentScale = 1000;
std::optional<std::vector<std::uint32_t>> ParsePercentiles(std::string_view text,
                                                           std::string* why = nullptr);
// "median" for the 50th, else "p90", "p99.9".
std::string PercentileName(std::uint32_t thousandths);

struct StatisticsOptions {
  std::vector<Threshold> thresholds;
  // Minutes of the day the shifts begin at, increasing, at least one.
  std::vector<std::int32_t> shifts = {6 * 60, 14 * 60, 22 * 60};
  // The days the per-day tables list (kMostDays; a test lowers it).
  std::size_t mostDays = kMostDays;
  // The percentiles the outputs give, in thousandths of a percent.
  std::vector<std::uint32_t> percentiles = {50 * kPercentScale, 90 * kPercentScale,
                                            99 * kPercentScale};
};

// At most this many thresholds: each minute and day of a record counts its
// events by how many of them each value reaches.
inline constexpr std::size_t kMostThresholds = 16;

}  // namespace korvan
