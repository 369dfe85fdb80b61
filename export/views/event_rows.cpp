#include "export/views/event_rows.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <tuple>

namespace korvan {

namespace {

using State = ColumnValue::State;

constexpr std::size_t kReadings = std::size_t{1} << 16;
constexpr std::uint32_t kNoGroup = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kUnknown = std::numeric_limits<std::uint32_t>::max();

int ValueRank(State s) {
  switch (s) {
    case State::None:
      return 0;
    case State::Number:
      return 1;
    case State::Overflow:
      return 2;
    case State::Infinite:
      return 3;
  }
  return 0;
}

int StateRank(State s) {
  switch (s) {
    case State::Number:
      return 0;
    case State::None:
      return 1;
    case State::Infinite:
      return 2;
    case State::Overflow:
      return 3;
  }
  return 0;
}

std::size_t ReadingIndex(std::size_t column, const Entry& e) {
  return static_cast<std::uint16_t>(ReadingOf(column, e));
}

// Hands each entry of a walk to a function; stops the walk (as an output that
// failed, which the caller does not take for one) once it returns false.
class EachEntry {
 public:
  explicit EachEntry(std::function<bool(const WalkEntry&)> take) : take_(std::move(take)) {}
  bool Begin(const WalkedRecord&) { return true; }
  bool Take(const WalkEntry& e) { return take_(e); }
  bool End() { return true; }
  std::error_code OutputError() const { return {}; }

 private:
  std::function<bool(const WalkEntry&)> take_;
};

// Whether a walk over the entries it was to take ended by reading them all
// (or by the consumer's choice), not by a stop or a read failure.
bool Whole(const ExportResult& result) {
  return result.status == ExportStatus::Complete || result.status == ExportStatus::WriteError ||
         result.status == ExportStatus::CutShort;
}

}  // namespace

namespace {

// The places of the readings met (counted in perReading) in the order of
// their values by `key`: equal values share one; placeOf gets each reading's
// (kNoGroup for readings not met). The count of each place.
std::vector<std::uint64_t> PlacesOf(const std::vector<std::uint64_t>& perReading,
                                    const ValueColumns& columns, RowOrder::Key key, bool descending,
                                    std::vector<std::uint32_t>& placeOf) {
  std::vector<std::uint32_t> readings;
  for (std::size_t r = 0; r < kReadings; ++r) {
    if (perReading[r] > 0) readings.push_back(static_cast<std::uint32_t>(r));
  }
  std::vector<ColumnValue> values(kReadings);
  for (const std::uint32_t r : readings) values[r] = columns.Value(static_cast<std::int16_t>(r));
  const auto before = [&](std::uint32_t a, std::uint32_t b) {
    return ValueBefore(values[a], values[b], key);
  };
  std::stable_sort(readings.begin(), readings.end(), before);
  if (descending) std::reverse(readings.begin(), readings.end());
  placeOf.assign(kReadings, kNoGroup);
  std::vector<std::uint64_t> perPlace;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const std::uint32_t r = readings[i];
    const bool same = i > 0 && !before(readings[i - 1], r) && !before(r, readings[i - 1]);
    if (!same) perPlace.push_back(0);
    placeOf[r] = static_cast<std::uint32_t>(perPlace.size() - 1);
    perPlace.back() += perReading[r];
  }
  return perPlace;
}

}  // namespace

bool ValueBefore(const ColumnValue& a, const ColumnValue& b, RowOrder::Key key) {
  const auto rank = key == RowOrder::Key::State ? StateRank : ValueRank;
  const double av = a.state == State::None ? 0 : a.value;
  const double bv = b.state == State::None ? 0 : b.value;
  return std::tuple(rank(a.state), av) < std::tuple(rank(b.state), bv);
}

EventRows EventRows::Make(InputFile& recording, const ListedRecord& record,
                          const RecordSeries& whole, RowOrder order, RowFilter filter,
                          Progress& progress) {
  EventRows rows;
  // A second key only after a value's, of the other column.
  if (order.then && (order.key == RowOrder::Key::Event || order.then->key == RowOrder::Key::Event ||
                     order.then->column == order.column || order.then->column >= whole.count)) {
    order.then.reset();
  }
  rows.order_ = order;
  rows.filter_ = filter;
  rows.columns_ = whole.count;
  const std::uint32_t count = whole.entries();
  EntryRange range = filter.range.value_or(EntryRange{0, count});
  range.end = std::min(range.end, count);
  range.first = std::min(range.first, range.end);
  rows.range_ = range;
  if (whole.count == 0 || (order.key != RowOrder::Key::Event && order.column >= whole.count)) {
    rows.order_ = {};
    return rows;
  }
  std::optional<ValueColumns> columns;
  if (filter.ReadsValues() || order.key != RowOrder::Key::Event) {
    WalkedRecord walked;
    ExportResult started;
    if (!StartWalk(recording, record, walked, started) || !walked.columns) return {};
    columns = walked.columns;
  }
  if (filter.ReadsValues()) rows.test_ = EntryTest(filter, *columns);
  if (rows.direct()) {
    rows.size_ = range.size();
    return rows;
  }

  // One read of the range: the entries kept stride by stride, or the entries
  // of each reading of the order's column (and of the second key's).
  std::vector<std::uint64_t> perReading;
  std::vector<std::uint64_t> perSubReading;
  std::vector<std::uint64_t> perStride;
  if (order.key == RowOrder::Key::Event) {
    perStride.assign((range.size() + kClockStride - 1) / kClockStride, 0);
  } else {
    perReading.assign(kReadings, 0);
    if (order.then) perSubReading.assign(kReadings, 0);
  }
  EachEntry counter([&](const WalkEntry& e) {
    if (!rows.Passes(e.bytes())) return true;
    if (order.key == RowOrder::Key::Event) {
      ++perStride[(e.index() - range.first) / kClockStride];
    } else {
      ++perReading[ReadingIndex(order.column, e.bytes())];
      if (order.then) ++perSubReading[ReadingIndex(order.then->column, e.bytes())];
    }
    return true;
  });
  if (!Whole(WalkRecordRange(recording, record, range, progress, counter))) return {};

  if (order.key == RowOrder::Key::Event) {
    rows.keptBefore_.assign(1, 0);
    for (const std::uint64_t n : perStride) rows.keptBefore_.push_back(rows.keptBefore_.back() + n);
    rows.size_ = rows.keptBefore_.back();
    return rows;
  }
  const std::vector<std::uint64_t> perGroup =
      PlacesOf(perReading, *columns, order.key, order.descending, rows.groupOf_);
  rows.groupStart_.assign(1, 0);
  for (const std::uint64_t n : perGroup) rows.groupStart_.push_back(rows.groupStart_.back() + n);
  rows.size_ = rows.groupStart_.back();
  if (order.then) {
    PlacesOf(perSubReading, *columns, order.then->key, order.then->descending, rows.subOf_);
  }
  return rows;
}

RowKey EventRows::KeyOf(std::uint32_t entry, const Entry& e) const {
  if (order_.key == RowOrder::Key::Event) {
    return {0, 0, order_.descending ? ~entry : entry};
  }
  RowKey key{groupOf_[ReadingIndex(order_.column, e)], 0, entry};
  if (order_.then) key.sub = subOf_[ReadingIndex(order_.then->column, e)];
  return key;
}

std::size_t EventRows::GroupAt(std::uint64_t row) const {
  return static_cast<std::size_t>(std::upper_bound(groupStart_.begin(), groupStart_.end(), row) -
                                  groupStart_.begin() - 1);
}

std::optional<std::uint32_t> EventRows::EntryAt(std::uint64_t row) const {
  if (!direct() || row >= size_) return std::nullopt;
  const std::uint64_t ascending = order_.descending ? size_ - 1 - row : row;
  return static_cast<std::uint32_t>(range_.first + ascending);
}

std::vector<std::uint32_t> EventRows::KeptInOrder(InputFile& recording, const ListedRecord& record,
                                                  std::uint64_t first, std::uint64_t count,
                                                  Progress& progress) const {
  std::vector<std::uint32_t> out;
  if (count == 0) return out;
  // The stride holding the first of them, and how many kept come before it there.
  const auto at = std::upper_bound(keptBefore_.begin(), keptBefore_.end(), first);
  auto stride = static_cast<std::size_t>(at - keptBefore_.begin()) - 1;
  std::uint64_t skip = first - keptBefore_[stride];
  out.reserve(static_cast<std::size_t>(count));
  EachEntry collect([&](const WalkEntry& e) {
    if (!Passes(e.bytes())) return true;
    if (skip > 0) {
      --skip;
      return true;
    }
    out.push_back(e.index());
    return out.size() < count;
  });
  // Only the strides with an entry kept are read.
  for (; stride + 1 < keptBefore_.size() && out.size() < count; ++stride) {
    if (keptBefore_[stride + 1] == keptBefore_[stride]) continue;
    const auto from = static_cast<std::uint32_t>(range_.first + stride * kClockStride);
    const auto to = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{from} + kClockStride, range_.end));
    if (!Whole(WalkRecordRange(recording, record, {from, to}, progress, collect))) break;
  }
  return out;
}

std::vector<std::uint32_t> EventRows::Entries(InputFile& recording, const ListedRecord& record,
                                              std::uint64_t first, std::uint64_t count,
                                              Progress& progress) const {
  std::vector<std::uint32_t> out;
  if (first >= size_) return out;
  count = std::min(count, size_ - first);
  if (direct()) {
    for (std::uint64_t row = first; row < first + count; ++row) out.push_back(*EntryAt(row));
    return out;
  }
  if (order_.key == RowOrder::Key::Event) {
    if (!order_.descending) return KeptInOrder(recording, record, first, count, progress);
    out = KeptInOrder(recording, record, size_ - first - count, count, progress);
    std::reverse(out.begin(), out.end());
    return out;
  }
  if (order_.then) return EntriesByTwoKeys(recording, record, first, count, progress);
  // A value's order: each group's entries come in event order; those of the
  // rows asked for are placed as the read meets them.
  out.assign(static_cast<std::size_t>(count), kUnknown);
  const std::size_t firstGroup = GroupAt(first);
  const std::size_t lastGroup = GroupAt(first + count - 1);
  std::vector<std::uint64_t> seen(lastGroup - firstGroup + 1, 0);
  std::uint64_t found = 0;
  EachEntry collect([&](const WalkEntry& e) {
    if (!Passes(e.bytes())) return true;
    const std::uint32_t g = groupOf_[ReadingIndex(order_.column, e.bytes())];
    if (g < firstGroup || g > lastGroup) return true;
    const std::uint64_t row = groupStart_[g] + seen[g - firstGroup]++;
    if (row < first || row >= first + count) return true;
    out[static_cast<std::size_t>(row - first)] = e.index();
    return ++found < count;
  });
  WalkRecordRange(recording, record, range_, progress, collect);
  if (found < count) out.erase(std::remove(out.begin(), out.end(), kUnknown), out.end());
  return out;
}

std::vector<std::uint32_t> EventRows::EntriesByTwoKeys(InputFile& recording,
                                                       const ListedRecord& record,
                                                       std::uint64_t first, std::uint64_t count,
                                                       Progress& progress) const {
  // The groups of those rows counted by the second key: of the groups that
  // lie wholly within the rows, no more places than rows; of the two at
  // their ends, no more than the second column has readings.
  const std::size_t firstGroup = GroupAt(first);
  const std::size_t lastGroup = GroupAt(first + count - 1);
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint64_t> places;
  EachEntry counter([&](const WalkEntry& e) {
    if (!Passes(e.bytes())) return true;
    const RowKey key = KeyOf(e.index(), e.bytes());
    if (key.group >= firstGroup && key.group <= lastGroup) ++places[{key.group, key.sub}];
    return true;
  });
  if (!Whole(WalkRecordRange(recording, record, range_, progress, counter))) return {};
  // Each place's first row, in place of its count.
  std::uint32_t group = kNoGroup;
  std::uint64_t row = 0;
  for (auto& [place, n] : places) {
    if (place.first != group) {
      group = place.first;
      row = groupStart_[group];
    }
    const std::uint64_t start = row;
    row += n;
    n = start;
  }
  std::vector<std::uint32_t> out(static_cast<std::size_t>(count), kUnknown);
  std::uint64_t found = 0;
  EachEntry collect([&](const WalkEntry& e) {
    if (!Passes(e.bytes())) return true;
    const RowKey key = KeyOf(e.index(), e.bytes());
    if (key.group < firstGroup || key.group > lastGroup) return true;
    const std::uint64_t at = places[{key.group, key.sub}]++;
    if (at < first || at >= first + count) return true;
    out[static_cast<std::size_t>(at - first)] = e.index();
    return ++found < count;
  });
  WalkRecordRange(recording, record, range_, progress, collect);
  if (found < count) out.erase(std::remove(out.begin(), out.end(), kUnknown), out.end());
  return out;
}

std::optional<std::uint64_t> EventRows::RowOf(InputFile& recording, const ListedRecord& record,
                                              std::uint32_t entry, Progress& progress) const {
  if (entry < range_.first || entry >= range_.end) return std::nullopt;
  const auto ordered = [&](std::uint64_t ascending) -> std::optional<std::uint64_t> {
    if (ascending >= size_) return std::nullopt;
    return order_.descending ? size_ - 1 - ascending : ascending;
  };
  if (direct()) return ordered(entry - range_.first);
  if (order_.then) {
    // Its key, then the rows of its group before it: those of lower keys.
    std::optional<Entry> bytes;
    EachEntry one([&](const WalkEntry& e) {
      bytes = e.bytes();
      return false;
    });
    WalkRecordRange(recording, record, {entry, entry + 1}, progress, one);
    if (!bytes || !Passes(*bytes)) return std::nullopt;
    const RowKey key = KeyOf(entry, *bytes);
    if (key.group == kNoGroup || key.sub == kNoGroup) return std::nullopt;
    std::uint64_t before = 0;
    EachEntry lower([&](const WalkEntry& e) {
      if (!Passes(e.bytes())) return true;
      const RowKey other = KeyOf(e.index(), e.bytes());
      before += other.group == key.group && other < key;
      return true;
    });
    if (!Whole(WalkRecordRange(recording, record, range_, progress, lower))) return std::nullopt;
    return groupStart_[key.group] + before;
  }
  // The entries to read: up to it from its stride's first, or the range's.
  const std::size_t stride = (entry - range_.first) / kClockStride;
  const std::uint32_t from = order_.key == RowOrder::Key::Event
                                 ? static_cast<std::uint32_t>(range_.first + stride * kClockStride)
                                 : range_.first;
  std::optional<Entry> bytes;
  std::uint64_t before = 0;  // entries that pass before it (of its group, in a value's order)
  std::vector<std::uint64_t> perGroup(groupStart_.empty() ? 0 : groupStart_.size(), 0);
  EachEntry count([&](const WalkEntry& e) {
    if (e.index() == entry) {
      bytes = e.bytes();
      return false;
    }
    if (!Passes(e.bytes())) return true;
    if (order_.key == RowOrder::Key::Event) {
      ++before;
    } else {
      const std::uint32_t g = groupOf_[ReadingIndex(order_.column, e.bytes())];
      if (g != kNoGroup) ++perGroup[g];
    }
    return true;
  });
  WalkRecordRange(recording, record, {from, entry + 1}, progress, count);
  if (!bytes || !Passes(*bytes)) return std::nullopt;
  if (order_.key == RowOrder::Key::Event) return ordered(keptBefore_[stride] + before);
  const std::uint32_t g = groupOf_[ReadingIndex(order_.column, *bytes)];
  if (g == kNoGroup) return std::nullopt;
  return groupStart_[g] + perGroup[g];
}

}  // namespace korvan
