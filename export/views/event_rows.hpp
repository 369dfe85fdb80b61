// The events of a record as the rows of a table, without a copy of them: which
// entry each row shows, in the order chosen (by event, or by a value column or
// its state, largest first or last, equal ones by event), of the entries
// chosen (those of a stretch, those with a value above a threshold).
//
// A row's entry is known at once in event order; with a threshold, from the
// count of entries above it in each clock stride of the stretch. In the order
// of a value, rows are grouped by value: the count of each value in the
// stretch says which value's group a row is in and its place there, and a read
// of the stretch finds the entries of any run of rows (a few screens at a
// time) or the row of an entry.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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
  bool operator==(const RowOrder&) const = default;
};

struct RowFilter {
  std::optional<EntryRange> range;  // nothing: every entry read
  // An event is above a threshold when a value of it is: a number above it, an
  // overflow where the threshold is below the limit, a value beyond a float.
  std::optional<double> above;
  bool operator==(const RowFilter&) const = default;
};

// Where a value lies in the order of a value column, lowest first: empty, the
// numbers in increasing order, overflows, values beyond a float; in the order
// of its state: numbers, empty, beyond a float, overflows, each by value.
bool ValueBefore(const ColumnValue& a, const ColumnValue& b, RowOrder::Key key);
// Whether a value lies above a threshold, as RowFilter::above takes it.
bool ValueAbove(const ColumnValue& v, double threshold, std::optional<double> limit);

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
  bool direct() const { return order_.key == RowOrder::Key::Event && !filter_.above; }
  bool quick() const { return order_.key == RowOrder::Key::Event; }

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
  bool Passes(const Entry& e) const;
  // In event order, lowest first: the entries above the threshold from the
  // `first`-th of them, `count` of them.
  std::vector<std::uint32_t> AboveInOrder(InputFile& recording, const ListedRecord& record,
                                          std::uint64_t first, std::uint64_t count,
                                          Progress& progress) const;

  RowOrder order_;
  RowFilter filter_;
  EntryRange range_;
  std::uint64_t size_ = 0;
  std::size_t columns_ = 0;
  // Per value column and reading, whether it lies above the threshold.
  std::array<std::vector<bool>, 2> above_;
  // Event order with a threshold: the entries above it before each clock
  // stride of the range (strides numbered from the range's first).
  std::vector<std::uint64_t> aboveBefore_;
  // A value's order: each reading's group, the groups' first rows (and the
  // row count after the last).
  std::vector<std::uint32_t> groupOf_;
  std::vector<std::uint64_t> groupStart_;
};

}  // namespace korvan
