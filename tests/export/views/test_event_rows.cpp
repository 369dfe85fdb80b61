// The events of a record as a table's rows: every order and filter against a
// sort and a filter of every entry the full chart series holds, for runs of
// rows anywhere in the table and for the row of any entry; and the entries
// read one by one with the values and times the series gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "export/statistics/threshold_rule.hpp"
#include "export/views/event_rows.hpp"
#include "export/views/record_entries.hpp"
#include "export/views/record_series.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using build::Record;
using build::Recording;
using testing::Bcd;
using Key = RowOrder::Key;

constexpr std::uint32_t kEntries = 20'000;
constexpr ListedRecord kListed{512, 1, 1};

// Peak and average readings from a pseudo-random walk over a few hundred
// values (many equal ones), some above the limit, one second apart.
Record TableRecord() {
  Record r(7);
  r.Levels(1269, 769).Options(1).Date(0x14, 0x03, 0x45);  // limit 147 dBµV/m at reading 1401
  std::uint32_t x = 99;
  for (std::uint32_t i = 0; i < kEntries; ++i) {
    x = x * 1103515245U + 12345U;
    auto peak = static_cast<std::int16_t>(1000 + (x >> 16) % 300);
    if (i % 131 == 5) peak = 1500;
    const auto average = static_cast<std::int16_t>(peak - 40 - static_cast<int>((x >> 9) % 30));
    const int t = static_cast<int>((23 * 3600 + i) % 86400);
    r.AddEntry({peak, Bcd(t % 60), Bcd(t / 60 % 60), Bcd(t / 3600), average, 0});
  }
  return r;
}

struct Table {
  Recording file;
  RecordSeries whole;  // reduced, as the window reads it
  RecordSeries full;   // every entry
};

const Table& Fixture() {
  static const Table table = [] {
    Table t;
    t.file.Add(TableRecord(), 512);
    MemoryInput input(t.file.bytes());
    NoProgress quiet;
    t.whole = ReadRecordSeries(input, kListed, 700, quiet);
    t.full = ReadRecordSeries(input, kListed, 0, quiet);
    return t;
  }();
  return table;
}

// The rows as a sort and a filter of every entry give them.
std::vector<std::uint32_t> Expected(const Table& t, RowOrder order, RowFilter filter) {
  const EntryRange range = filter.range.value_or(EntryRange{0, kEntries});
  std::vector<std::uint32_t> rows;
  for (std::uint32_t i = range.first; i < range.end; ++i) {
    bool reaches = !filter.atOrAbove;
    bool within = false;
    for (std::size_t s = 0; s < 2; ++s) {
      const ColumnValue& v = t.full.series[s][i].value;
      reaches = reaches || AtOrAbove(v, *filter.atOrAbove);
      if (!filter.column || *filter.column == s) within = within || WithinValues(v, filter);
    }
    if (reaches && within) rows.push_back(i);
  }
  if (order.key == Key::Event) {
    if (order.descending) std::reverse(rows.begin(), rows.end());
    return rows;
  }
  // By a key of a column: -1, 0 or 1 as a lies before, with or after b.
  const auto compare = [&](std::uint32_t a, std::uint32_t b, Key key, std::size_t column,
                           bool descending) {
    const ColumnValue& va = t.full.series[column][a].value;
    const ColumnValue& vb = t.full.series[column][b].value;
    const int sign = ValueBefore(va, vb, key) ? -1 : ValueBefore(vb, va, key) ? 1 : 0;
    return descending ? -sign : sign;
  };
  std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (const int first = compare(a, b, order.key, order.column, order.descending); first != 0) {
      return first < 0;
    }
    if (order.then)
      return compare(a, b, order.then->key, order.then->column, order.then->descending) < 0;
    return false;
  });
  return rows;
}

RowOrder By(Key key, std::size_t column, bool descending,
            std::optional<RowOrder::Then> then = std::nullopt) {
  RowOrder order;
  order.key = key;
  order.column = column;
  order.descending = descending;
  order.then = then;
  return order;
}

RowFilter Kept(std::optional<EntryRange> range, std::optional<double> atOrAbove = std::nullopt) {
  RowFilter filter;
  filter.range = range;
  filter.atOrAbove = atOrAbove;
  return filter;
}

RowFilter Values(std::optional<std::size_t> column, std::optional<double> least,
                 std::optional<double> most, StateSet states = kEveryState) {
  RowFilter filter;
  filter.column = column;
  filter.least = least;
  filter.most = most;
  filter.states = states;
  return filter;
}

TEST(EventRows, EveryOrderAndFilterAgainstASortOfEveryEntry) {
  const Table& t = Fixture();
  struct Case {
    std::string what;
    RowOrder order;
    RowFilter filter;
  };
  const StateSet overflows = StateBit(ColumnValue::State::Overflow);
  const StateSet numbers = StateBit(ColumnValue::State::Number);
  RowFilter stretchAndValues = Values(1, 120.0, 140.0);
  stretchAndValues.range = EntryRange{2'000, 15'000};
  stretchAndValues.atOrAbove = 135.0;
  const Case cases[] = {
      {"every event", {}, {}},
      {"every event, last first", By(Key::Event, 0, true), {}},
      {"a stretch", {}, Kept(EntryRange{5'000, 12'345})},
      {"at or above 135, in event order", {}, Kept(std::nullopt, 135.0)},
      {"at or above 135, last first", By(Key::Event, 0, true), Kept(std::nullopt, 135.0)},
      {"the largest peaks first", By(Key::Value, 0, true), {}},
      {"the smallest averages first", By(Key::Value, 1, false), {}},
      {"by the peak's state", By(Key::State, 0, true), {}},
      {"the largest peaks of a stretch at or above 130", By(Key::Value, 0, true),
       Kept(EntryRange{3'000, 17'001}, 130.0)},
      {"at the limit: only the overflows", By(Key::Value, 1, true), Kept(std::nullopt, 147.0)},
      {"above everything", {}, Kept(std::nullopt, 1e9)},
      // A value range and states, of one column or of either.
      {"peaks from 125 to 130", {}, Values(0, 125.0, 130.0)},
      {"peaks from 125 to 130, the largest first", By(Key::Value, 0, true),
       Values(0, 125.0, 130.0)},
      {"either value at or below 110", By(Key::Event, 0, true),
       Values(std::nullopt, std::nullopt, 110.0)},
      {"the overflows only", {}, Values(std::nullopt, std::nullopt, std::nullopt, overflows)},
      {"peaks that are numbers from 135 on", By(Key::Value, 0, false),
       Values(0, 135.0, std::nullopt, numbers)},
      {"every filter at once", By(Key::Value, 0, true), stretchAndValues},
      // Two keys: equal values by the other column, then by event.
      {"by the peak's state, then the largest averages",
       By(Key::State, 0, true, RowOrder::Then{Key::Value, 1, true}),
       {}},
      {"the smallest averages, then the largest peaks",
       By(Key::Value, 1, false, RowOrder::Then{Key::Value, 0, true}),
       {}},
      {"two keys in a stretch above a threshold",
       By(Key::Value, 0, true, RowOrder::Then{Key::State, 1, false}),
       Kept(EntryRange{1'000, 19'000}, 128.0)},
      // A second key of the same column, or after the events' order, orders nothing more.
      {"a second key of the same column",
       By(Key::Value, 0, true, RowOrder::Then{Key::State, 0, false}),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryInput input(t.file.bytes());
    NoProgress quiet;
    const EventRows rows = EventRows::Make(input, kListed, t.whole, c.order, c.filter, quiet);
    const std::vector<std::uint32_t> expected = Expected(t, c.order, c.filter);
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(expected.empty(), c.what == "above everything");
    // Runs of rows at the start, across a stride's end, at the end, and all of them.
    const std::uint64_t n = expected.size();
    for (const auto& [first, count] : {std::pair<std::uint64_t, std::uint64_t>{0, 40},
                                       {n / 3, 5'000},
                                       {n > 7 ? n - 7 : 0, 40},
                                       {0, n}}) {
      if (first >= n) continue;
      const auto got = rows.Entries(input, kListed, first, count, quiet);
      const auto end = std::min<std::uint64_t>(first + count, n);
      const std::vector<std::uint32_t> want(expected.begin() + static_cast<std::ptrdiff_t>(first),
                                            expected.begin() + static_cast<std::ptrdiff_t>(end));
      EXPECT_EQ(got, want) << "rows from " << first;
    }
    // Where rows are known without a read, they are.
    if (rows.direct() && n > 0) {
      EXPECT_EQ(rows.EntryAt(n / 2), expected[n / 2]);
    }
    // The row of an entry, and none for one filtered out.
    for (const std::uint32_t entry : {0U, 4'999U, 5'000U, 9'001U, 16'500U, kEntries - 1}) {
      const auto at = std::find(expected.begin(), expected.end(), entry);
      const auto row = rows.RowOf(input, kListed, entry, quiet);
      if (at == expected.end()) {
        EXPECT_EQ(row, std::nullopt) << entry;
      } else {
        EXPECT_EQ(row, static_cast<std::uint64_t>(at - expected.begin())) << entry;
      }
    }
  }
}

TEST(EventRows, StoppedMakesNoRows) {
  const Table& t = Fixture();
  MemoryInput input(t.file.bytes());
  testing::StepProgress stop(10);
  const EventRows rows =
      EventRows::Make(input, kListed, t.whole, By(Key::Value, 0, true), {}, stop);
  EXPECT_EQ(rows.size(), 0U);
}

// Any entry, in any order, with the value and the time the full read gives it.
TEST(RecordEntries, AnyEntryWithItsValuesAndTime) {
  const Table& t = Fixture();
  MemoryInput input(t.file.bytes());
  RecordEntries entries(input, kListed, t.whole);
  EXPECT_EQ(entries.count(), kEntries);
  for (const std::uint32_t i : {19'999U, 0U, 4'095U, 4'096U, 12'345U, 3U, 19'998U}) {
    SCOPED_TRACE(i);
    const auto row = entries.At(i);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->index, i);
    EXPECT_TRUE(row->time.valid);
    EXPECT_EQ(static_cast<double>(row->time.seconds), t.full.series[0][i].seconds);
    for (std::size_t s = 0; s < 2; ++s) {
      EXPECT_EQ(row->values[s].state, t.full.series[s][i].value.state);
      EXPECT_EQ(row->values[s].value, t.full.series[s][i].value.value);
    }
  }
  EXPECT_FALSE(entries.At(kEntries).has_value());
}

TEST(RecordEntries, AStampThatIsNoTimeOfDayAsTheCsvPrintsIt) {
  Record r(7);
  r.Levels(1269, 769).Options(1);
  r.AddEntry({1100, 0x07, 0x05, 0x49, 1050, 0});  // 9:05:07 AM
  r.AddEntry({1100, 0x00, 0x61, 0x25, 1050, 0});  // 25:61:00
  Recording file;
  file.Add(r, 512);
  MemoryInput input(file.bytes());
  NoProgress quiet;
  const RecordSeries whole = ReadRecordSeries(input, kListed, 0, quiet);
  RecordEntries entries(input, kListed, whole);
  const auto good = entries.At(0);
  const auto bad = entries.At(1);
  ASSERT_TRUE(good && bad);
  EXPECT_TRUE(good->time.valid);
  EXPECT_EQ(StampText(good->bytes), "9:05:07 AM");
  EXPECT_FALSE(bad->time.valid);
  EXPECT_EQ(StampText(bad->bytes), "25:61:00");
}

}  // namespace
}  // namespace korvan
