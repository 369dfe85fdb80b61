#include "export/record_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <numeric>

#include "recording/display_text.hpp"
#include "recording/header_decoder.hpp"

namespace korvan {

namespace {

constexpr std::size_t kReadings = std::size_t{1} << 16;
constexpr std::int32_t kSecondsPerMinute = 60;
constexpr std::int32_t kMinutesPerHour = 60;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string_view Quantity(const ValueColumns& columns, std::size_t column) {
  if (columns.layout == ColumnLayout::Esd) return "value";
  return column == 0 ? "peak" : "average";
}

// A value's place in the order as one double: its number, an overflow just
// above the limit it carries (every number lies at or below the limit). None
// and NaN take no place.
bool Ranked(const ColumnValue& v) {
  return v.state != ColumnValue::State::None && !std::isnan(v.value);
}

double RankOf(const ColumnValue& v) {
  if (v.state == ColumnValue::State::Overflow) return std::nextafter(v.value, kInfinity);
  return v.value;
}

// Ordered values counted in runs of one value.
struct Run {
  double rank = 0;
  ColumnValue value;
  std::uint64_t count = 0;
  EventMoment first;  // the first event of the value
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

struct Free {
  void operator()(void* p) const { std::free(p); }
};

template <class T>
std::unique_ptr<T[], Free> Zeroed(std::size_t count) {
  // Zeroed pages from calloc: only those of the readings met are ever touched.
  void* const table = std::calloc(count, sizeof(T));
  if (table == nullptr) throw std::bad_alloc();
  return std::unique_ptr<T[], Free>(static_cast<T*>(table));
}

}  // namespace

// What each of a column's readings met stands for: what every entry of it
// needs, in 16 bytes, and the rest beside it.
struct HotSlot {
  double rank;
  std::uint32_t cell;  // its part of an event's cell: its level × levels ^ column
  bool ranked;
};
struct Slot {
  std::uint8_t level;  // how many thresholds, sorted, the value reaches
  ColumnValue value;
  EventMoment first;  // the first event that had it
};

struct Column {
  Column()
      : counts(Zeroed<std::uint32_t>(kReadings)),
        hot(Zeroed<HotSlot>(kReadings)),
        slots(Zeroed<Slot>(kReadings)) {}
  std::unique_ptr<std::uint32_t[], Free> counts;  // how many entries had each reading
  std::unique_ptr<HotSlot[], Free> hot;
  std::unique_ptr<Slot[], Free> slots;
  std::vector<std::uint16_t> seen;  // readings met, in the order met
};

// Events counted by their columns' levels: cell l0 + (T + 1) × l1.
struct DayCells {
  std::int64_t day = 0;
  std::size_t shift = 0;  // for the shifts of days
  std::size_t at = 0;     // into the cells
};

struct StatisticsWalk::State {
  explicit State(const StatisticsOptions& o) : options(o) {}

  const StatisticsOptions& options;
  RecordStatistics stats;
  std::vector<Column> columns;
  std::size_t count = 0;  // value columns: 1 or 2
  // The columns' tables as the entry loop reads them.
  std::array<std::uint32_t*, 2> tallies{};
  std::array<const HotSlot*, 2> hots{};
  std::optional<EventClock> clock;
  std::vector<double> sorted;          // the thresholds applied, increasing
  std::vector<std::size_t> asked;      // each sorted one's place among those applied
  std::size_t levels = 1;              // thresholds applied + 1
  std::size_t cells = 1;               // levels ^ columns
  std::vector<std::uint64_t> minutes;  // by minute of the day and cell
  std::vector<std::uint64_t> dayCells;
  std::vector<DayCells> days;
  std::vector<std::uint64_t> shiftCells;
  std::vector<DayCells> shiftDays;
  std::array<std::uint8_t, kMinutesPerDay> shiftOfMinute{};
  std::int32_t firstShift = 0;  // minute of the day
  // Events of one minute and cell follow one another: they are counted as a
  // run, from the entry index it began at, when the next begins. No count
  // grows in memory at every entry, which would make each entry wait for the
  // one before.
  // The run's minute, in seconds since that midnight; far from any without a run.
  static constexpr std::int64_t kNoRun = std::numeric_limits<std::int64_t>::min() / 2;
  std::int64_t runMinute = kNoRun;
  std::size_t runCell = 0;
  std::uint32_t runStart = 0;
  std::size_t runMinuteAt = 0;  // where its minute's cells begin in minutes
  std::size_t runDayAt = 0;     // in dayCells
  std::size_t runShiftAt = 0;   // in shiftCells
  std::uint32_t lastTimed = 0;  // entry index
  std::int64_t lastSeconds = 0;
  // The largest values of the first column: the least rank that may join them.
  double floor = -kInfinity;
  bool filling = true;  // fewer than kLargestEvents yet
  std::vector<double> largestRanks;

  [[gnu::noinline, gnu::cold]] void Meet(std::size_t c, std::uint16_t reading,
                                         const ColumnValue& value, const EventMoment& moment) {
    Column& column = columns[c];
    column.seen.push_back(reading);
    Slot& slot = column.slots[reading];
    HotSlot& hot = column.hot[reading];
    slot.value = value;
    hot.ranked = Ranked(value);
    hot.rank = hot.ranked ? RankOf(value) : std::numeric_limits<double>::quiet_NaN();
    slot.first = moment;
    // An overflow carries its limit: it reaches every threshold up to it; +inf all.
    slot.level =
        value.state == ColumnValue::State::None || std::isnan(value.value)
            ? 0
            : static_cast<std::uint8_t>(
                  std::upper_bound(sorted.begin(), sorted.end(), value.value) - sorted.begin());
    hot.cell = static_cast<std::uint32_t>(slot.level * (c == 0 ? 1 : levels));
  }

  [[gnu::noinline]] void KeepLargest(std::uint16_t reading, const EventMoment& moment) {
    const HotSlot& slot = columns[0].hot[reading];
    // After every value at least as large: equal values stay in event order.
    const auto at = std::upper_bound(largestRanks.begin(), largestRanks.end(), slot.rank,
                                     [](double a, double b) { return a > b; });
    const auto index = at - largestRanks.begin();
    largestRanks.insert(at, slot.rank);
    stats.largest.insert(stats.largest.begin() + index,
                         ValueAt{columns[0].slots[reading].value, moment});
    if (largestRanks.size() > kLargestEvents) {
      largestRanks.pop_back();
      stats.largest.pop_back();
    }
    filling = largestRanks.size() < kLargestEvents;
    if (!filling) floor = largestRanks.back();
  }

  // The run that ends before entry `end` counted into its minute of the day,
  // and with a calendar date into its day and its shift's day.
  void CountRun(std::uint32_t end) {
    if (runMinute == kNoRun) return;
    const std::uint64_t n = end - runStart;
    minutes[runMinuteAt + runCell] += n;
    if (!stats.date) return;
    dayCells[runDayAt + runCell] += n;
    shiftCells[runShiftAt + runCell] += n;
  }

  [[gnu::noinline, gnu::cold]] void Untimed(std::uint32_t index) {
    CountRun(index);
    runMinute = kNoRun;
    ++stats.untimed;
  }

  // A run begins at entry `index`: of a new cell, and maybe of a new minute,
  // whose day and shift's day it finds (the clock never goes back).
  [[gnu::noinline]] void NewRun(std::int64_t seconds, std::size_t cell, std::uint32_t index) {
    CountRun(index);
    runCell = cell;
    runStart = index;
    if (static_cast<std::uint64_t>(seconds - runMinute) < kSecondsPerMinute) return;
    const std::int64_t minuteNumber = seconds / kSecondsPerMinute;
    runMinute = minuteNumber * kSecondsPerMinute;
    const std::int64_t d = minuteNumber / kMinutesPerDay;
    const auto minute = static_cast<std::size_t>(minuteNumber - d * kMinutesPerDay);
    runMinuteAt = minute * cells;
    if (!stats.date) return;
    if (days.empty() || days.back().day != d) {
      days.push_back({d, 0, dayCells.size()});
      dayCells.resize(dayCells.size() + cells, 0);
    }
    runDayAt = days.back().at;
    const std::size_t shift = shiftOfMinute[minute];
    const std::int64_t shiftDayOf = static_cast<std::int32_t>(minute) < firstShift ? d - 1 : d;
    if (shiftDays.empty() || shiftDays.back().day != shiftDayOf ||
        shiftDays.back().shift != shift) {
      shiftDays.push_back({shiftDayOf, shift, shiftCells.size()});
      shiftCells.resize(shiftCells.size() + cells, 0);
    }
    runShiftAt = shiftDays.back().at;
  }

  // The hot path: everything an entry adds, inlined into the walk's loop, for
  // a record of `Count` value columns.
  template <std::size_t Count>
  [[gnu::always_inline]] inline void TakeOf(const WalkEntry& e) {
    const EventTime time = clock->Next(e.seconds(), e.minutes(), e.hours());
    const std::uint32_t index = e.index();
    std::size_t cell = 0;
    for (std::size_t c = 0; c < Count; ++c) {
      const auto reading = static_cast<std::uint16_t>(ReadingOf(c, e.bytes()));
      if (tallies[c][reading]++ == 0) [[unlikely]] {
        Meet(c, reading, e.Value(c), {index + 1, time});
      }
      const HotSlot& slot = hots[c][reading];
      cell += slot.cell;
      if (c == 0 && (slot.rank > floor || (filling && slot.ranked))) [[unlikely]] {
        KeepLargest(reading, {index + 1, time});
      }
    }
    if (!time.valid) [[unlikely]] {
      Untimed(index);
      return;
    }
    if (stats.first.event == 0) [[unlikely]] {
      stats.first = {index + 1, time};
    }
    lastTimed = index;
    lastSeconds = time.seconds;
    // Still the run's minute and cell: nothing to count yet.
    if (static_cast<std::uint64_t>(time.seconds - runMinute) >= kSecondsPerMinute ||
        cell != runCell) [[unlikely]] {
      NewRun(time.seconds, cell, index);
    }
  }

  [[gnu::always_inline]] inline void Take(const WalkEntry& e) {
    if (count == 2) {
      TakeOf<2>(e);
    } else {
      TakeOf<1>(e);
    }
  }

  // The events of cells, and per column and threshold (in the order asked)
  // those at or above it.
  void AddCells(EventCounts& counts, const std::uint64_t* from) const {
    const std::size_t thresholds = levels - 1;
    for (std::size_t cell = 0; cell < cells; ++cell) {
      const std::uint64_t n = from[cell];
      if (n == 0) continue;
      counts.events += n;
      std::size_t rest = cell;
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::size_t level = rest % levels;
        rest /= levels;
        for (std::size_t t = 0; t < level; ++t) counts.atOrAbove[c * thresholds + asked[t]] += n;
      }
    }
  }

  EventCounts Empty() const {
    EventCounts counts;
    counts.atOrAbove.assign(columns.size() * (levels - 1), 0);
    return counts;
  }
};

StatisticsWalk::StatisticsWalk(const StatisticsOptions& options)
    : state_(std::make_unique<State>(options)) {}

StatisticsWalk::~StatisticsWalk() = default;

bool StatisticsWalk::Begin(const WalkedRecord& record) {
  State& s = *state_;
  RecordStatistics& stats = s.stats;
  stats.listed = record.listed;
  stats.modeName = std::string(record.modeName());
  // The line as the list shows it: numbered by its list line.
  stats.summary =
      DisplayUtf8(ListText(DecodeHeader(record.header, record.listed.listNumber - 1).line));
  stats.date = record.date;
  stats.shifts = s.options.shifts;
  if (stats.shifts.empty()) stats.shifts.push_back(0);
  if (!record.columns) return true;

  const ValueColumns& columns = *record.columns;
  stats.unit = std::string(columns.unit);
  stats.notation = columns.notation;
  stats.limit = columns.limit;
  for (const Threshold& threshold : s.options.thresholds) {
    const bool applies = threshold.unit == columns.unit && stats.applied.size() < kMostThresholds;
    (applies ? stats.applied : stats.notApplied).push_back(threshold);
  }
  s.asked.resize(stats.applied.size());
  std::iota(s.asked.begin(), s.asked.end(), 0);
  std::stable_sort(s.asked.begin(), s.asked.end(), [&](std::size_t a, std::size_t b) {
    return stats.applied[a].value < stats.applied[b].value;
  });
  for (const std::size_t t : s.asked) s.sorted.push_back(stats.applied[t].value);
  s.levels = stats.applied.size() + 1;
  const std::size_t count = columns.count();
  s.cells = count == 1 ? s.levels : s.levels * s.levels;
  s.columns.resize(count);
  s.count = count;
  for (std::size_t c = 0; c < count; ++c) {
    s.tallies[c] = s.columns[c].counts.get();
    s.hots[c] = s.columns[c].hot.get();
  }
  for (std::size_t c = 0; c < count; ++c) {
    ColumnStatistics column;
    column.quantity = Quantity(columns, c);
    column.atOrAbove.assign(stats.applied.size(), 0);
    stats.columns.push_back(std::move(column));
  }
  s.minutes.assign(kMinutesPerDay * s.cells, 0);

  // Each minute's shift: the last to begin at or before it, else the last of
  // the day before, which goes on past midnight.
  std::size_t shift = stats.shifts.size() - 1;
  for (std::int32_t minute = 0; minute < kMinutesPerDay; ++minute) {
    for (std::size_t i = 0; i < stats.shifts.size(); ++i) {
      if (stats.shifts[i] == minute) shift = i;
    }
    s.shiftOfMinute[static_cast<std::size_t>(minute)] = static_cast<std::uint8_t>(shift);
  }
  s.firstShift = stats.shifts.front();
  s.clock.emplace(record.header);
  return true;
}

bool StatisticsWalk::Take(const WalkEntry& entry) {
  state_->Take(entry);
  return true;
}

bool StatisticsWalk::End() {
  State& s = *state_;
  RecordStatistics& stats = s.stats;
  if (!s.columns.empty()) {
    const Column& first = s.columns.front();
    for (const std::uint16_t reading : first.seen) stats.events += first.counts[reading];
    s.CountRun(static_cast<std::uint32_t>(stats.events));
    if (stats.first.event != 0) stats.last = {s.lastTimed + 1, {true, s.lastSeconds}};
  }
  for (std::size_t c = 0; c < s.columns.size(); ++c) {
    const Column& column = s.columns[c];
    ColumnStatistics& out = stats.columns[c];
    std::vector<Run> runs;
    long double sum = 0;
    for (const std::uint16_t reading : column.seen) {
      const Slot& slot = column.slots[reading];
      const HotSlot& hot = column.hot[reading];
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
      for (std::size_t t = 0; t < slot.level; ++t) out.atOrAbove[s.asked[t]] += n;
      if (hot.ranked) runs.push_back({hot.rank, slot.value, n, slot.first});
    }
    if (out.numbers > 0) {
      out.mean = {ColumnValue::State::Number,
                  static_cast<double>(sum / static_cast<long double>(out.numbers))};
    }
    // Different readings can have the same value: one run each, with the
    // first event of any of them.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.rank < b.rank; });
    std::vector<Run> merged;
    std::uint64_t ranked = 0;
    for (const Run& run : runs) {
      ranked += run.count;
      if (!merged.empty() && merged.back().rank == run.rank) {
        merged.back().count += run.count;
        if (run.first.event < merged.back().first.event) merged.back().first = run.first;
      } else {
        merged.push_back(run);
      }
    }
    if (!merged.empty()) {
      out.least = {merged.front().value, merged.front().first};
      out.largest = {merged.back().value, merged.back().first};
    }
    out.median = Percentile(merged, ranked, 50);
    out.p90 = Percentile(merged, ranked, 90);
    out.p99 = Percentile(merged, ranked, 99);
  }
  if (s.columns.empty()) return true;

  // Hours and shifts from the minutes, days and shifts of days from theirs.
  for (EventCounts& hour : stats.hours) hour = s.Empty();
  stats.shiftTotals.assign(stats.shifts.size(), s.Empty());
  for (std::size_t minute = 0; minute < kMinutesPerDay; ++minute) {
    const std::uint64_t* cells = s.minutes.data() + minute * s.cells;
    s.AddCells(stats.hours[minute / kMinutesPerHour], cells);
    s.AddCells(stats.shiftTotals[s.shiftOfMinute[minute]], cells);
  }
  for (const DayCells& d : s.days) {
    stats.days.push_back({d.day, s.Empty()});
    s.AddCells(stats.days.back().counts, s.dayCells.data() + d.at);
  }
  for (const DayCells& d : s.shiftDays) {
    stats.shiftDays.push_back({d.day, d.shift, s.Empty()});
    s.AddCells(stats.shiftDays.back().counts, s.shiftCells.data() + d.at);
  }
  return true;
}

RecordStatistics StatisticsWalk::Result(const ExportResult& result) {
  state_->stats.result = result;
  return std::move(state_->stats);
}

std::optional<std::chrono::sys_days> RecordStatistics::Day(std::int64_t day) const {
  if (!date) return std::nullopt;
  return std::chrono::sys_days(*date) + std::chrono::days(day);
}

namespace {

// The walk's consumer for StatisticsOf: the statistics' own entry work inlined
// into the walk's loop.
class Walking {
 public:
  Walking(StatisticsWalk& walk, StatisticsWalk::State& state) : walk_(walk), state_(state) {}
  bool Begin(const WalkedRecord& record) { return walk_.Begin(record); }
  bool Take(const WalkEntry& entry) {
    state_.Take(entry);
    return true;
  }
  bool End() { return walk_.End(); }
  std::error_code OutputError() const { return {}; }

 private:
  StatisticsWalk& walk_;
  StatisticsWalk::State& state_;
};

}  // namespace

RecordStatistics StatisticsOf(InputFile& recording, const ListedRecord& record,
                              const StatisticsOptions& options, Progress& progress) {
  StatisticsWalk walk(options);
  Walking walking(walk, walk.state());
  const ExportResult result = WalkRecord(recording, record, progress, walking);
  RecordStatistics stats = walk.Result(result);
  if (stats.modeName.empty()) {
    // The header could not be read: the record as the list knows it.
    stats.listed = record;
    stats.modeName = std::string(record.facts.modeName());
  }
  return stats;
}

}  // namespace korvan
