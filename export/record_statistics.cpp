#include "export/record_statistics.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <new>
#include <tuple>

#include "recording/display_text.hpp"
#include "recording/header_decoder.hpp"

namespace korvan {

namespace {

constexpr std::size_t kReadings = std::size_t{1} << 16;
constexpr std::int32_t kSecondsPerHour = 3600;

std::string_view Quantity(const ValueColumns& columns, std::size_t column) {
  if (columns.layout == ColumnLayout::Esd) return "value";
  return column == 0 ? "peak" : "average";
}

// A value's place in the order: by its number, an overflow just above the
// limit it carries. The rest (none, NaN) takes no place.
struct OrderKey {
  double order = 0;
  bool overflow = false;
  bool operator<(const OrderKey& o) const {
    return std::tie(order, overflow) < std::tie(o.order, o.overflow);
  }
  bool operator==(const OrderKey&) const = default;
};

bool Ranked(const ColumnValue& v) {
  return v.state != ColumnValue::State::None && !std::isnan(v.value);
}

OrderKey KeyOf(const ColumnValue& v) {
  return {v.value, v.state == ColumnValue::State::Overflow};
}

// Rank k (from 0) among the ordered values, counted in runs.
struct Run {
  OrderKey key;
  ColumnValue value;
  std::uint64_t count = 0;
};

const Run& AtRank(const std::vector<Run>& runs, std::uint64_t rank) {
  for (const Run& run : runs) {
    if (rank < run.count) return run;
    rank -= run.count;
  }
  return runs.back();
}

// The percentile of `percent` (of 100) of n ordered values: at rank
// percent × (n − 1) / 100, between the values about it. The rank is exact in
// integers; only the interpolation is a double's.
ColumnValue Percentile(const std::vector<Run>& runs, std::uint64_t n, std::uint64_t percent) {
  if (n == 0) return {};
  const std::uint64_t scaled = percent * (n - 1);
  const std::uint64_t low = scaled / 100;
  const std::uint64_t part = scaled % 100;
  const ColumnValue& below = AtRank(runs, low).value;
  if (part == 0) return below;
  const ColumnValue& above = AtRank(runs, low + 1).value;
  if (below.state != ColumnValue::State::Number || above.state != ColumnValue::State::Number) {
    return above;
  }
  const double fraction = static_cast<double>(part) / 100.0;
  return {ColumnValue::State::Number, below.value + fraction * (above.value - below.value)};
}

}  // namespace

// One value column: how many entries had each reading, and what each reading
// met stands for.
struct StatisticsWalk::Column {
  struct Slot {
    ColumnValue value;
    OrderKey key;
    bool ranked = false;
    std::uint64_t above = 0;  // bit t: at or above threshold t
  };
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };

  Column() {
    // Zeroed pages from calloc: only the readings met are ever touched.
    void* const table = std::calloc(kReadings, sizeof(std::uint32_t));
    if (table == nullptr) throw std::bad_alloc();
    counts.reset(static_cast<std::uint32_t*>(table));
    slots = std::make_unique_for_overwrite<Slot[]>(kReadings);
  }

  void Meet(std::uint16_t reading, const ColumnValue& value,
            const std::vector<Threshold>& applied) {
    seen.push_back(reading);
    Slot& slot = slots[reading];
    slot.value = value;
    slot.ranked = Ranked(value);
    slot.key = KeyOf(value);
    slot.above = 0;
    if (value.state == ColumnValue::State::None) return;
    // An overflow carries its limit: it is at or above every threshold up to it.
    for (std::size_t t = 0; t < applied.size(); ++t) {
      if (value.value >= applied[t].value) slot.above |= std::uint64_t{1} << t;
    }
  }

  std::unique_ptr<std::uint32_t[], Free> counts;
  std::unique_ptr<Slot[]> slots;
  std::vector<std::uint16_t> seen;  // readings met, in the order met
  bool any = false;                 // a ranked value met
  OrderKey leastKey;
  OrderKey largestKey;
};

StatisticsWalk::StatisticsWalk(const StatisticsOptions& options) : options_(options) {}

StatisticsWalk::~StatisticsWalk() = default;

bool StatisticsWalk::Begin(const WalkedRecord& record) {
  stats_.listed = record.listed;
  stats_.modeName = std::string(record.modeName());
  // The line as the list shows it: numbered by its list line.
  stats_.summary =
      DisplayUtf8(ListText(DecodeHeader(record.header, record.listed.listNumber - 1).line));
  stats_.date = record.date;
  stats_.shifts = options_.shifts;
  if (stats_.shifts.empty()) stats_.shifts.push_back(0);
  if (!record.columns) return true;

  const ValueColumns& columns = *record.columns;
  stats_.unit = std::string(columns.unit);
  stats_.notation = columns.notation;
  stats_.limit = columns.limit;
  for (const Threshold& threshold : options_.thresholds) {
    const bool applies = threshold.unit == columns.unit && stats_.applied.size() < kMostThresholds;
    (applies ? stats_.applied : stats_.notApplied).push_back(threshold);
  }
  thresholds_ = stats_.applied.size();
  const std::size_t count = columns.count();
  for (std::size_t c = 0; c < count; ++c) {
    columns_.push_back(std::make_unique<Column>());
    ColumnStatistics column;
    column.quantity = Quantity(columns, c);
    column.atOrAbove.assign(thresholds_, 0);
    stats_.columns.push_back(std::move(column));
  }
  for (EventCounts& hour : stats_.hours) hour.atOrAbove.assign(count * thresholds_, 0);
  stats_.shiftTotals.resize(stats_.shifts.size());
  for (EventCounts& shift : stats_.shiftTotals) shift.atOrAbove.assign(count * thresholds_, 0);

  // Each minute's shift: the last to begin at or before it, else the last of
  // the day before, which goes on past midnight.
  std::size_t shift = stats_.shifts.size() - 1;
  for (std::int32_t minute = 0; minute < kMinutesPerDay; ++minute) {
    for (std::size_t s = 0; s < stats_.shifts.size(); ++s) {
      if (stats_.shifts[s] == minute) shift = s;
    }
    shiftOfMinute_[static_cast<std::size_t>(minute)] = static_cast<std::uint8_t>(shift);
  }
  firstShiftStart_ = stats_.shifts.front() * 60;
  clock_.emplace(record.header);
  return true;
}

bool StatisticsWalk::Take(const WalkEntry& e) {
  ++stats_.events;
  const EventTime time = clock_->Next(e.seconds(), e.minutes(), e.hours());
  const EventMoment moment{e.index() + 1, time};
  std::array<std::uint64_t, 2> above{};
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    Column& column = *columns_[c];
    const auto reading = static_cast<std::uint16_t>(ReadingOf(c, e.bytes()));
    if (column.counts[reading]++ == 0) column.Meet(reading, e.Value(c), stats_.applied);
    const Column::Slot& slot = column.slots[reading];
    above[c] = slot.above;
    if (!slot.ranked) continue;
    ColumnStatistics& out = stats_.columns[c];
    if (!column.any || slot.key < column.leastKey) {
      column.leastKey = slot.key;
      out.least = {slot.value, moment};
    }
    if (!column.any || column.largestKey < slot.key) {
      column.largestKey = slot.key;
      out.largest = {slot.value, moment};
    }
    column.any = true;
    if (c == 0) KeepIfLargest({slot.value, moment}, slot.key.order, slot.key.overflow);
  }
  if (time.valid) {
    if (stats_.first.event == 0) stats_.first = moment;
    stats_.last = moment;
    CountTime(time, above);
  } else {
    ++stats_.untimed;
  }
  return true;
}

void StatisticsWalk::KeepIfLargest(const ValueAt& value, double order, bool overflow) {
  const std::pair<double, bool> key{order, overflow};
  if (largestKeys_.size() == kLargestEvents && !(largestKeys_.back() < key)) return;
  // After every value at least as large: equal values stay in event order.
  auto at = std::upper_bound(largestKeys_.begin(), largestKeys_.end(), key,
                             [](const auto& a, const auto& b) { return b < a; });
  const auto index = at - largestKeys_.begin();
  largestKeys_.insert(at, key);
  stats_.largest.insert(stats_.largest.begin() + index, value);
  if (largestKeys_.size() > kLargestEvents) {
    largestKeys_.pop_back();
    stats_.largest.pop_back();
  }
}

void StatisticsWalk::Count(EventCounts& counts, const std::array<std::uint64_t, 2>& above) const {
  ++counts.events;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    for (std::uint64_t bits = above[c]; bits != 0; bits &= bits - 1) {
      ++counts.atOrAbove[c * thresholds_ + static_cast<std::size_t>(std::countr_zero(bits))];
    }
  }
}

void StatisticsWalk::CountTime(const EventTime& time, const std::array<std::uint64_t, 2>& above) {
  const std::int64_t day = time.seconds / kSecondsPerDay;
  const auto secondOfDay = static_cast<std::int32_t>(time.seconds % kSecondsPerDay);
  Count(stats_.hours[static_cast<std::size_t>(secondOfDay / kSecondsPerHour)], above);
  const std::size_t shift = shiftOfMinute_[static_cast<std::size_t>(secondOfDay / 60)];
  Count(stats_.shiftTotals[shift], above);
  if (!stats_.date) return;
  const std::size_t cells = columns_.size() * thresholds_;
  // The clock never goes back: a day, or a shift of a day, once left is done.
  if (stats_.days.empty() || stats_.days.back().day != day) {
    stats_.days.push_back({day, {0, std::vector<std::uint64_t>(cells, 0)}});
  }
  Count(stats_.days.back().counts, above);
  const std::int64_t shiftDay = secondOfDay < firstShiftStart_ ? day - 1 : day;
  if (stats_.shiftDays.empty() || stats_.shiftDays.back().day != shiftDay ||
      stats_.shiftDays.back().shift != shift) {
    stats_.shiftDays.push_back({shiftDay, shift, {0, std::vector<std::uint64_t>(cells, 0)}});
  }
  Count(stats_.shiftDays.back().counts, above);
}

bool StatisticsWalk::End() {
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const Column& column = *columns_[c];
    ColumnStatistics& out = stats_.columns[c];
    std::vector<Run> runs;
    long double sum = 0;
    for (const std::uint16_t reading : column.seen) {
      const Column::Slot& slot = column.slots[reading];
      const std::uint32_t n = column.counts[reading];
      switch (slot.value.state) {
        case ColumnValue::State::Number:
          out.numbers += n;
          sum += static_cast<long double>(slot.value.value) * n;
          break;
        case ColumnValue::State::Overflow:
          out.overflows += n;
          break;
        case ColumnValue::State::Infinite:
          out.infinite += n;
          break;
        case ColumnValue::State::None:
          out.none += n;
          break;
      }
      for (std::uint64_t bits = slot.above; bits != 0; bits &= bits - 1) {
        out.atOrAbove[static_cast<std::size_t>(std::countr_zero(bits))] += n;
      }
      if (slot.ranked) runs.push_back({slot.key, slot.value, n});
    }
    if (out.numbers > 0) {
      out.mean = {ColumnValue::State::Number,
                  static_cast<double>(sum / static_cast<long double>(out.numbers))};
    }
    // Different readings can have the same value: one run each.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.key < b.key; });
    std::vector<Run> merged;
    std::uint64_t ranked = 0;
    for (const Run& run : runs) {
      ranked += run.count;
      if (!merged.empty() && merged.back().key == run.key) {
        merged.back().count += run.count;
      } else {
        merged.push_back(run);
      }
    }
    out.median = Percentile(merged, ranked, 50);
    out.p90 = Percentile(merged, ranked, 90);
    out.p99 = Percentile(merged, ranked, 99);
  }
  return true;
}

RecordStatistics StatisticsWalk::Result(const ExportResult& result) {
  stats_.result = result;
  return std::move(stats_);
}

std::optional<std::chrono::sys_days> RecordStatistics::Day(std::int64_t day) const {
  if (!date) return std::nullopt;
  return std::chrono::sys_days(*date) + std::chrono::days(day);
}

RecordStatistics StatisticsOf(InputFile& recording, const ListedRecord& record,
                              const StatisticsOptions& options, Progress& progress) {
  StatisticsWalk walk(options);
  const ExportResult result = WalkRecord(recording, record, progress, walk);
  RecordStatistics stats = walk.Result(result);
  if (stats.modeName.empty()) {
    // The header could not be read: the record as the list knows it.
    stats.listed = record;
    stats.modeName = std::string(record.facts.modeName());
  }
  return stats;
}

}  // namespace korvan
