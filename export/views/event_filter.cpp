#include "export/views/event_filter.hpp"

#include <array>
#include <cctype>
#include <utility>

#include "export/statistics/statistics_options.hpp"
#include "export/statistics/threshold_rule.hpp"

namespace korvan {

namespace {

using State = ColumnValue::State;

constexpr std::size_t kReadings = std::size_t{1} << 16;

std::string ValueText(double value, std::string_view unit) {
  return Threshold{value, std::string(unit)}.Text();
}

}  // namespace

bool WithinValues(const ColumnValue& v, const RowFilter& filter) {
  if ((filter.states & StateBit(v.state)) == 0) return false;
  if (filter.least && !AtOrAbove(v, *filter.least)) return false;
  // Only a number lies at or below a bound: an overflow and a value beyond a
  // float lie above any, an empty value nowhere.
  if (filter.most && !(v.state == State::Number && v.value <= *filter.most)) return false;
  return true;
}

EntryTest::EntryTest(const RowFilter& filter, const ValueColumns& columns)
    : reads_(filter.ReadsValues()),
      threshold_(filter.atOrAbove.has_value()),
      count_(columns.count()),
      column_(filter.column.value_or(2)) {
  if (!reads_) return;
  for (std::size_t c = 0; c < count_; ++c) {
    tables_[c].assign(kReadings, 0);
    for (std::size_t r = 0; r < kReadings; ++r) {
      const ColumnValue v = columns.Value(static_cast<std::int16_t>(r));
      std::uint8_t bits = 0;
      if (filter.atOrAbove && AtOrAbove(v, *filter.atOrAbove)) bits |= kReaches;
      if (WithinValues(v, filter)) bits |= kWithin;
      tables_[c][r] = bits;
    }
  }
}

std::string FilterNote(const RowFilter& filter, const ValueColumns& columns) {
  std::vector<std::string> parts;
  if (filter.range) {
    parts.push_back("events " + std::to_string(filter.range->first + 1) + " to " +
                    std::to_string(filter.range->end));
  }
  const std::string_view unit = columns.unit;
  if (filter.atOrAbove) {
    parts.push_back(std::string(columns.count() > 1 ? "peak or average" : "value") +
                    " at or above " + ValueText(*filter.atOrAbove, unit));
  }
  std::string of = "value";
  if (columns.count() > 1) {
    of = filter.column && *filter.column < columns.count()
             ? std::string(columns.name(*filter.column))
             : std::string("peak or average");
    for (char& c : of) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (filter.least && filter.most) {
    parts.push_back(of + " from " + ValueText(*filter.least, unit) + " to " +
                    ValueText(*filter.most, unit));
  } else if (filter.least) {
    parts.push_back(of + " at or above " + ValueText(*filter.least, unit));
  } else if (filter.most) {
    parts.push_back(of + " at or below " + ValueText(*filter.most, unit));
  }
  if (filter.states != kEveryState) {
    constexpr std::array<std::pair<State, std::string_view>, 4> kNames{{
        {State::Number, "numbers"},
        {State::Overflow, "overflows"},
        {State::Infinite, "values beyond a float"},
        {State::None, "empty values"},
    }};
    std::string kept;
    for (const auto& [state, name] : kNames) {
      if ((filter.states & StateBit(state)) == 0) continue;
      if (!kept.empty()) kept += ", ";
      kept += name;
    }
    parts.push_back(kept.empty() ? of + ": no state" : of + ": " + kept + " only");
  }
  std::string note;
  for (const std::string& part : parts) {
    if (!note.empty()) note += "; ";
    note += part;
  }
  return note;
}

}  // namespace korvan
