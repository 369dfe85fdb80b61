// Which of a record's events a table keeps: those of a stretch (the shown
// time range, a time range typed), those reaching a threshold, and those of a
// value range and of chosen states (overflow, empty, infinite), all of them
// together. A value is a function of its column's 16-bit reading, so each
// test but the stretch is a table of the 65,536 readings per column.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/walk/record_walk.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

// A set of the states of a value, a bit each.
using StateSet = std::uint8_t;
constexpr StateSet StateBit(ColumnValue::State state) {
  return static_cast<StateSet>(1U << static_cast<unsigned>(state));
}
inline constexpr StateSet kEveryState =
    StateBit(ColumnValue::State::Number) | StateBit(ColumnValue::State::Overflow) |
    StateBit(ColumnValue::State::Infinite) | StateBit(ColumnValue::State::None);

struct RowFilter {
  std::optional<EntryRange> range;  // nothing: every entry read
  // An event reaches a threshold when a value of it does (AtOrAbove).
  std::optional<double> atOrAbove;
  // A value range and the states kept, of one value column (`column`) or of
  // any: an event passes where a value of the column is of a state kept, at
  // or above `least` (AtOrAbove) and at or below `most` (a number not above
  // it; an overflow or a value beyond a float lies above any bound, and an
  // empty value within none).
  std::optional<std::size_t> column;
  std::optional<double> least;
  std::optional<double> most;
  StateSet states = kEveryState;

  bool operator==(const RowFilter&) const = default;
  // Whether it looks at the entries' values (not only where they lie).
  bool ReadsValues() const { return atOrAbove || least || most || states != kEveryState; }
};

// Whether a value lies within a filter's value range and states.
bool WithinValues(const ColumnValue& v, const RowFilter& filter);

// A filter's tests of the values as tables of the readings: whether an entry
// passes, at the cost of a look-up or two.
class EntryTest {
 public:
  EntryTest() = default;
  EntryTest(const RowFilter& filter, const ValueColumns& columns);

  bool Passes(const Entry& e) const {
    if (!reads_) return true;
    std::uint8_t any = 0;
    std::uint8_t chosen = 0;
    for (std::size_t c = 0; c < count_; ++c) {
      const std::uint8_t bits = tables_[c][static_cast<std::uint16_t>(ReadingOf(c, e))];
      any |= bits;
      if (column_ == c) chosen = bits;
    }
    if (threshold_ && (any & kReaches) == 0) return false;
    const std::uint8_t values = column_ < count_ ? chosen : any;
    return (values & kWithin) != 0;
  }

 private:
  static constexpr std::uint8_t kReaches = 1;  // the threshold
  static constexpr std::uint8_t kWithin = 2;   // the value range and states
  bool reads_ = false;
  bool threshold_ = false;
  std::size_t count_ = 0;
  std::size_t column_ = 2;  // 2: any column
  std::array<std::vector<std::uint8_t>, 2> tables_;
};

// What a filter keeps, for a file that holds only those events: "events 1001
// to 5000; peak at or above 100 V/m; average from 1 V/m to 2 V/m; overflows
// only" (numbers as the shortest text that reads back as them); empty for a
// filter that keeps every event.
std::string FilterNote(const RowFilter& filter, const ValueColumns& columns);

}  // namespace korvan
