// The events of a record as the rows of a table, without a copy of them: which
// entry each row shows, in the order chosen (by event, or by a value column or
// its state, largest first or last, equal ones by the other value column or
// its state, then by event), of the entries a RowFilter keeps.
//
// A row's entry is known at once in event order; with a filter of the values,
// from the count of entries it keeps in each clock stride of the stretch. In the order
// of a value, rows are grouped by value: the count of each value in the
// stretch says which value's group a row is in and its place there, and a read
// of the stretch finds the entries of any run of rows (a few screens at a
// time) or the row of an entry. By a second key, a group's rows are ordered
// by the other column's value: a run's groups are counted by it first (a
// second read), so that no memory grows with the record.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "export/views/event_filter.hpp"
#include "export/views/record_series.hpp"
#include "export/walk/record_walk.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

struct RowOrder {
  enum class Key { Event, Value, State };
  Key key = Key::Event;
  std::size_t column = 0;  // the value column of Value and State
  bool descending = false;
  // Rows of equal values (or states) by the other value column's value or
  // state; then by event. Only after a Value or State key, of the other
  // column: a second key of one column orders nothing the first did not.
  struct Then {
    Key key = Key::Value;
    std::size_t column = 1;
    bool descending = false;
    bool operator==(const Then&) const = default;
  };
  std::optional<Then> then;
  bool operator==(const RowOrder&) const = default;
};

// Where an entry's row lies in the order: rows are in the order of their keys.
struct RowKey {
  std::uint32_t group = 0;  // its value's place in the first key's order
  std::uint32_t sub = 0;    // its other value's place in the second key's
  std::uint32_t event = 0;  // its entry's place in event order, either way
  auto operator<=>(const RowKey&) const = default;
};

// Where a value lies in the order of a value column, lowest first: empty, the
// numbers in increasing order, overflows, values beyond a float; in the order
// of its state: numbers, empty, beyond a float, overflows, each by value.
bool ValueBefore(const ColumnValue& a, const ColumnValue& b, RowOrder::Key key);

class EventRows {
 public:
  EventRows() = default;

  // The rows of a record's entries as `whole` read them. Reads the record once
  // where the filter has a threshold or the order is a value's; nothing (an
  // empty table) where stopped or failed.
  static EventRows Make(InputFile& recording, const ListedRecord& record, const RecordSeries& whole,
                        RowOrder order, RowFilter filter, Progress& progress);

  std::uint64_t size() const { return size_; }
  const RowOrder& order() const { return order_; }
  const RowFilter& filter() const { return filter_; }
  EntryRange range() const { return range_; }
  // Whether any row's entry is found without reading the record (event order,
  // no threshold), or with a read of a stride or two (event order).
  bool direct() const { return order_.key == RowOrder::Key::Event && !filter_.ReadsValues(); }
  bool quick() const { return order_.key == RowOrder::Key::Event; }

  // Whether the filter keeps an entry of the range, and where its row lies.
  bool Passes(const Entry& e) const { return test_.Passes(e); }
  RowKey KeyOf(std::uint32_t entry, const Entry& e) const;

  // The entry of row `row`, where known without reading (direct()).
  std::optional<std::uint32_t> EntryAt(std::uint64_t row) const;

  // The entries of rows first to first + count - 1, reading the record where
  // needed: a stride or two in event order, the stretch in a value's order
  // (stopping once they are found).
  std::vector<std::uint32_t> Entries(InputFile& recording, const ListedRecord& record,
                                     std::uint64_t first, std::uint64_t count,
                                     Progress& progress) const;

  // The row of an entry, or nothing where no row shows it (filtered out).
  std::optional<std::uint64_t> RowOf(InputFile& recording, const ListedRecord& record,
                                     std::uint32_t entry, Progress& progress) const;

 private:
  // In event order, lowest first: the entries the filter keeps from the
  // `first`-th of them, `count` of them.
  std::vector<std::uint32_t> KeptInOrder(InputFile& recording, const ListedRecord& record,
                                         std::uint64_t first, std::uint64_t count,
                                         Progress& progress) const;

  RowOrder order_;
  RowFilter filter_;
  EntryRange range_;
  std::uint64_t size_ = 0;
  std::size_t columns_ = 0;
  // The filter's tests of the values.
  EntryTest test_;
  // Event order with a filter of the values: the entries it keeps before each clock
  // stride of the range (strides numbered from the range's first).
  std::vector<std::uint64_t> keptBefore_;
  // A value's order: each reading's group, the groups' first rows (and the
  // row count after the last).
  std::vector<std::uint32_t> groupOf_;
  std::vector<std::uint64_t> groupStart_;
  // By a second key: each of its column's readings' place in its order.
  std::vector<std::uint32_t> subOf_;

  // By a second key: the entries of rows first to first + count - 1, read
  // twice (the groups of those rows counted by the second key, then found).
  std::vector<std::uint32_t> EntriesByTwoKeys(InputFile& recording, const ListedRecord& record,
                                              std::uint64_t first, std::uint64_t count,
                                              Progress& progress) const;
  std::size_t GroupAt(std::uint64_t row) const;
};

}  // namespace korvan
