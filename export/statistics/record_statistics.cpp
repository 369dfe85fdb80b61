#include "export/statistics/record_statistics.hpp"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <numeric>

#include "export/statistics/threshold_rule.hpp"
#include "recording/display_text.hpp"
#include "recording/header_decoder.hpp"

namespace korvan {

namespace {

constexpr std::size_t kReadings = std::size_t{1} << 16;
// The spacings under a minute, each second's own; the last bin for all those
// of a minute or more, which the long ones' table holds exactly.
constexpr std::size_t kShortSpacings = kShortestGap + 1;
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

// The percentile of `thousandths` of a percent of n ordered values: at rank
// p × (n − 1) / 100, between the values about it. The rank is exact in
// integers; only the interpolation is a double's.
ColumnValue Percentile(const std::vector<Run>& runs, std::uint64_t n, std::uint64_t thousandths) {
  if (n == 0) return {};
  constexpr std::uint64_t kWhole = 100 * kPercentScale;
  const std::uint64_t scaled = thousandths * (n - 1);
  const std::uint64_t low = scaled / kWhole;
  const std::uint64_t part = scaled % kWhole;
  const ColumnValue& below = AtRank(runs, low).value;
  if (part == 0) return below;
  const ColumnValue& above = AtRank(runs, low + 1).value;
  if (below.state != ColumnValue::State::Number || above.state != ColumnValue::State::Number) {
    return above;
  }
  const double fraction = static_cast<double>(part) / static_cast<double>(kWhole);
  return {ColumnValue::State::Number, below.value + fraction * (above.value - below.value)};
}

// A value at the range's top: an overflow, or a number at or above the top
// the conversion clamps to; at its floor: a number at or below the floor.
bool AtTop(const ColumnValue& v, const ValueColumns& columns) {
  if (v.state == ColumnValue::State::Overflow) return true;
  return v.state == ColumnValue::State::Number && columns.top && v.value >= *columns.top;
}

bool AtFloor(const ColumnValue& v, const ValueColumns& columns) {
  return v.state == ColumnValue::State::Number && columns.floor && v.value <= *columns.floor;
}

struct Free {
  void operator()(void* p) const { std::free(p); }
};

// What each of a column's readings stands for as every entry of it needs it,
// in one place: how many entries had it, its part of an event's cell (its
// level × levels ^ column) and, in the first column, its value's rank (NaN
// where it has none).
struct Tally {
  std::uint32_t count;
  std::uint32_t cell;
  double rank;
};

// A reading met, with what the end of the walk needs of it.
struct Met {
  std::uint16_t reading;
  std::uint8_t level;  // how many thresholds, sorted, the value reaches
  bool ranked;
  double rank;
  ColumnValue value;
  EventMoment first;  // the first event that had it
};

// What a walk counts in, kept for the next walk on the same thread: both
// columns' tallies by reading (one block, the second column's after the
// first's), the readings met, and the events by minute of the day and cell.
// Between walks only what was met is cleared, so that a walk costs the
// readings and minutes it meets, not the tables' size, and a workbook or a
// statistics run of thousands of short records does not make and clear
// megabytes for each.
struct Counting {
  // Zeroed pages from calloc: only those of the readings met are ever touched.
  std::unique_ptr<Tally[], Free> tallies{[] {
    void* const table = std::calloc(2 * kReadings, sizeof(Tally));
    if (table == nullptr) throw std::bad_alloc();
    return static_cast<Tally*>(table);
  }()};
  std::array<std::vector<Met>, 2> met;
  std::vector<std::uint64_t> minutes;   // by minute and cell: zero but where touched
  std::bitset<kMinutesPerDay> touched;  // the minutes counted in
  // The spacings of events that follow one another, in seconds: the short
  // ones counted at every event (the last bin for all from kShortSpacings
  // on), and those of a minute or more, which only a new minute's event can
  // have, counted exactly (the clock makes none of a day or more: a time
  // of day no earlier than the last is of the same day).
  std::array<std::uint32_t, kShortSpacings> shortSpacings{};
  bool shortSpacingsUsed = false;
  std::vector<std::uint32_t> longSpacings;  // by seconds − kShortestGap
  std::vector<std::uint32_t> longMet;       // the bins met
  std::size_t cells = 1;                    // the cells of a minute, as counted in
  std::vector<std::int32_t> shiftsMapped;   // the shifts shiftOfMinute tells
  std::array<std::uint8_t, kMinutesPerDay> shiftOfMinute{};

  Tally& TallyOf(std::size_t column, std::uint16_t reading) {
    return tallies[column * kReadings + reading];
  }

  // Ready for a record whose minutes have `n` cells.
  void Begin(std::size_t n) {
    Clear();
    cells = n;
    if (minutes.size() < kMinutesPerDay * n) minutes.resize(kMinutesPerDay * n, 0);
  }

  void Clear() {
    ClearSpacings();
    for (std::size_t c = 0; c < met.size(); ++c) {
      for (const Met& m : met[c]) TallyOf(c, m.reading).count = 0;
      met[c].clear();
    }
    if (touched.none()) return;
    for (std::size_t minute = 0; minute < touched.size(); ++minute) {
      if (!touched[minute]) continue;
      std::fill_n(minutes.begin() + static_cast<std::ptrdiff_t>(minute * cells), cells, 0);
    }
    touched.reset();
  }

  void ClearSpacings() {
    if (shortSpacingsUsed) shortSpacings.fill(0);
    shortSpacingsUsed = false;
    for (const std::uint32_t bin : longMet) longSpacings[bin] = 0;
    longMet.clear();
  }

  void LongSpacing(std::int64_t seconds) {
    if (longSpacings.empty()) longSpacings.assign(kLongestUsualGap - kShortestGap + 1, 0);
    const auto bin = static_cast<std::uint32_t>(std::min(seconds, kLongestUsualGap) - kShortestGap);
    if (longSpacings[bin]++ == 0) longMet.push_back(bin);
  }

  // Each minute's shift: the last to begin at or before it, else the last of
  // the day before, which goes on past midnight.
  void MapShifts(const std::vector<std::int32_t>& shifts) {
    if (shifts == shiftsMapped) return;
    shiftsMapped = shifts;
    std::size_t shift = shifts.size() - 1;
    for (std::int32_t minute = 0; minute < kMinutesPerDay; ++minute) {
      for (std::size_t i = 0; i < shifts.size(); ++i) {
        if (shifts[i] == minute) shift = i;
      }
      shiftOfMinute[static_cast<std::size_t>(minute)] = static_cast<std::uint8_t>(shift);
    }
  }
};

// The Countings not in use, for the next walk on any thread: as many are kept
// as walks ran at once (a record's and a range's side by side, or one a
// worker), so keeping them costs no more than the busiest moment did. One
// list for the process, not one a thread: the C++ runtime of the Windows
// build fails on thread-local objects with destructors when a thread ends.
// Never destroyed, so that no walk at exit finds it gone.
struct SpareCountings {
  std::mutex lock;
  std::vector<std::unique_ptr<Counting>> kept;
};

SpareCountings& Spares() {
  static auto* spares = new SpareCountings;
  return *spares;
}

std::unique_ptr<Counting> TakeCounting() {
  SpareCountings& spares = Spares();
  {
    const std::lock_guard<std::mutex> hold(spares.lock);
    if (!spares.kept.empty()) {
      std::unique_ptr<Counting> counting = std::move(spares.kept.back());
      spares.kept.pop_back();
      return counting;
    }
  }
  return std::make_unique<Counting>();
}

void GiveBack(std::unique_ptr<Counting> counting) {
  if (counting == nullptr) return;
  counting->Clear();
  SpareCountings& spares = Spares();
  const std::lock_guard<std::mutex> hold(spares.lock);
  spares.kept.push_back(std::move(counting));
}

// An untimed entry's place on the clock: far from every run's minute.
constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::max() / 2;

// No entry's hour and minute bytes (16 bits).
constexpr std::uint32_t kNoStamp = 1U << 16;

EventTime TimeAt(std::int64_t at) {
  if (at == kNoTime) return {};
  return {true, at};
}

}  // namespace

// Events counted by their columns' levels: cell l0 + (T + 1) × l1.
struct DayCells {
  std::int64_t day = 0;
  std::size_t shift = 0;  // for the shifts of days
  std::size_t at = 0;     // into the cells
};

struct StatisticsWalk::State {
  explicit State(const StatisticsOptions& o) : options(o), counting(TakeCounting()) {}
  ~State() { GiveBack(std::move(counting)); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Entries are taken into `pending` and counted a batch at a time, in a loop
  // that keeps the clock, the run and the tables' address in registers.
  static constexpr std::uint32_t kBatch = 1024;

  const StatisticsOptions& options;
  RecordStatistics stats;
  std::unique_ptr<Counting> counting;
  std::optional<ValueColumns> valueColumns;
  std::size_t count = 0;  // value columns: 1 or 2
  EventClock clock{EventClock::State{}};
  std::vector<double> sorted;      // the thresholds applied, increasing
  std::vector<std::size_t> asked;  // each sorted one's place among those applied
  std::size_t levels = 1;          // thresholds applied + 1
  std::size_t cells = 1;           // levels ^ columns
  // The days listed and their cells; the cells of the days after them, the
  // first in dayCells. The same for the shifts of days.
  std::vector<std::uint64_t> dayCells;
  std::vector<DayCells> days;
  std::uint64_t moreDays = 0;
  std::vector<std::uint64_t> shiftCells;
  std::vector<DayCells> shiftDays;
  std::size_t shiftDaysListed = 0;  // the days of shiftDays
  bool shiftDaysFull = false;       // every shift from now on is one of the more days'
  std::uint64_t moreShiftDays = 0;
  std::size_t mostDays = kMostDays;
  std::int32_t firstShift = 0;  // minute of the day

  std::array<Entry, kBatch> pending{};
  std::uint32_t pendingFirst = 0;  // the entry index of pending[0]
  std::uint32_t pendingCount = 0;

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
  // The day of the last run, and the day and shift its shift began on.
  static constexpr std::int64_t kNoDay = std::numeric_limits<std::int64_t>::min();
  std::int64_t runDay = kNoDay;
  std::int64_t runShiftDay = kNoDay;
  std::size_t runShift = 0;
  std::uint32_t lastTimed = 0;      // entry index; the clock stands at its time
  bool hadTimed = false;            // an entry with a time of day was taken
  std::uint64_t spacingsOfOne = 0;  // of the same minute, not in shortSpacings
  // The largest values of the first column: the least rank that joins them
  // (−inf while there are fewer than kLargestEvents, then just above the
  // least of them; NaN, which nothing reaches, when that is +inf).
  double joinFrom = -kInfinity;
  std::vector<double> largestRanks;

  // Ready for a record, with whatever was kept from the last.
  void Reset() {
    stats = {};
    valueColumns.reset();
    count = 0;
    clock = EventClock(EventClock::State{});
    sorted.clear();
    asked.clear();
    levels = 1;
    cells = 1;
    dayCells.clear();
    days.clear();
    moreDays = 0;
    shiftCells.clear();
    shiftDays.clear();
    shiftDaysListed = 0;
    shiftDaysFull = false;
    moreShiftDays = 0;
    runDay = kNoDay;
    runShiftDay = kNoDay;
    runShift = 0;
    pendingFirst = 0;
    pendingCount = 0;
    runMinute = kNoRun;
    runCell = 0;
    runStart = 0;
    lastTimed = 0;
    hadTimed = false;
    spacingsOfOne = 0;
    joinFrom = -kInfinity;
    largestRanks.clear();
  }

  std::uint32_t IndexOf(const Entry* e) const {
    return pendingFirst + static_cast<std::uint32_t>(e - pending.data());
  }

  [[gnu::noinline, gnu::cold]] void Meet(std::size_t c, std::uint16_t reading, std::uint32_t index,
                                         std::int64_t at) {
    Met met{};
    met.reading = reading;
    met.value = valueColumns->Value(static_cast<std::int16_t>(reading));
    met.ranked = Ranked(met.value);
    met.rank = met.ranked ? RankOf(met.value) : std::numeric_limits<double>::quiet_NaN();
    met.first = {index + 1, TimeAt(at)};
    // The thresholds, increasing, that the value reaches: a run from the first.
    met.level = static_cast<std::uint8_t>(
        std::partition_point(sorted.begin(), sorted.end(),
                             [&](double t) { return AtOrAbove(met.value, t); }) -
        sorted.begin());
    Tally& tally = counting->TallyOf(c, reading);
    tally.cell = static_cast<std::uint32_t>(met.level * (c == 0 ? 1 : levels));
    tally.rank = met.rank;
    counting->met[c].push_back(met);
  }

  [[gnu::noinline]] void KeepLargest(std::uint16_t reading, std::uint32_t index, std::int64_t at) {
    const double rank = counting->TallyOf(0, reading).rank;
    // After every value at least as large: equal values stay in event order.
    const auto place = std::upper_bound(largestRanks.begin(), largestRanks.end(), rank,
                                        [](double a, double b) { return a > b; });
    const auto i = place - largestRanks.begin();
    largestRanks.insert(place, rank);
    stats.largest.insert(
        stats.largest.begin() + i,
        ValueAt{valueColumns->Value(static_cast<std::int16_t>(reading)), {index + 1, TimeAt(at)}});
    if (largestRanks.size() > kLargestEvents) {
      largestRanks.pop_back();
      stats.largest.pop_back();
    }
    if (largestRanks.size() < kLargestEvents) return;
    const double least = largestRanks.back();
    joinFrom = least < kInfinity ? std::nextafter(least, kInfinity)
                                 : std::numeric_limits<double>::quiet_NaN();
  }

  // The run that ends before entry `end` counted into its minute of the day,
  // and with a calendar date into its day and its shift's day.
  void CountRun(std::uint32_t end) {
    if (runMinute == kNoRun) return;
    const std::uint64_t n = end - runStart;
    counting->minutes[runMinuteAt + runCell] += n;
    if (!stats.date) return;
    dayCells[runDayAt + runCell] += n;
    shiftCells[runShiftAt + runCell] += n;
  }

  // What the loop's test sends here: an untimed entry (it counts in no run),
  // or one that begins a run: of a new cell, and maybe of a new minute, whose
  // day and shift's day it finds (the clock never goes back).
  // A spacing from an entry of another minute (or day) than the last's.
  [[gnu::noinline]] void Spacing(std::int64_t seconds) {
    ++counting->shortSpacings[static_cast<std::size_t>(
        std::min<std::int64_t>(seconds, kShortSpacings - 1))];
    if (seconds >= kShortestGap) counting->LongSpacing(seconds);
  }

  [[gnu::noinline]] void NewRun(std::int64_t at, std::size_t cell, std::uint32_t index) {
    CountRun(index);
    if (at == kNoTime) {
      runMinute = kNoRun;
      ++stats.untimed;
      return;
    }
    if (stats.first.event == 0) stats.first = {index + 1, TimeAt(at)};
    runCell = cell;
    runStart = index;
    if (static_cast<std::uint64_t>(at - runMinute) < kSecondsPerMinute) return;
    const std::int64_t minuteNumber = at / kSecondsPerMinute;
    runMinute = minuteNumber * kSecondsPerMinute;
    const std::int64_t d = minuteNumber / kMinutesPerDay;
    const auto minute = static_cast<std::size_t>(minuteNumber - d * kMinutesPerDay);
    runMinuteAt = minute * cells;
    counting->touched.set(minute);
    if (!stats.date) return;
    if (d != runDay) NewDay(d);
    const std::size_t shift = counting->shiftOfMinute[minute];
    const std::int64_t shiftDayOf = static_cast<std::int32_t>(minute) < firstShift ? d - 1 : d;
    if (shiftDayOf != runShiftDay || shift != runShift) NewShiftOfDay(shiftDayOf, shift);
  }

  // A run on a day after the last one's: listed while the cap leaves room,
  // else counted in the more days.
  void NewDay(std::int64_t d) {
    runDay = d;
    if (days.size() < mostDays) {
      days.push_back({d, 0, dayCells.size()});
      dayCells.resize(dayCells.size() + cells, 0);
      runDayAt = days.back().at;
      return;
    }
    ++moreDays;
    runDayAt = 0;
  }

  // A run in another shift than the last one's: the shifts of the first days
  // listed, as many rows as those days may have at most, the rest in the
  // more days (a day that the rows' cap cuts among them).
  void NewShiftOfDay(std::int64_t d, std::size_t shift) {
    const bool newDay = d != runShiftDay;
    runShiftDay = d;
    runShift = shift;
    if (!shiftDaysFull && (!newDay || shiftDaysListed < mostDays) &&
        shiftDays.size() < mostDays * kMostShiftsPerDay) {
      if (newDay) ++shiftDaysListed;
      shiftDays.push_back({d, shift, shiftCells.size()});
      shiftCells.resize(shiftCells.size() + cells, 0);
      runShiftAt = shiftDays.back().at;
      return;
    }
    if (newDay || !shiftDaysFull) ++moreShiftDays;
    shiftDaysFull = true;
    runShiftAt = 0;
  }

  // The hot path: everything the pending entries add, for a record of `Count`
  // value columns. What the loop changes lives in its locals; the members it
  // shares with the calls out of it (the run, the least rank of the largest)
  // are read back after each call. An entry of the run's minute and cell
  // costs its clock, its tallies and one test; everything else (an untimed
  // stamp, the first time, a new run) is found by that test failing.
  template <std::size_t Count>
  void CountPendingOf() {
    Tally* const tallies = counting->tallies.get();
    // The clock in locals, with the hour and minute bytes of its last time: an
    // entry of those bytes whose second is no earlier is of the same minute
    // and day, and needs only its second looked up.
    const EventClock::State started = clock.state();
    std::int64_t midnight = started.midnight;
    std::int32_t previous = started.previous;
    std::uint32_t stampOfMinute = kNoStamp;
    std::int32_t minuteStart = 0;  // of `previous`, from midnight
    std::int32_t lastSecond = 0;
    std::int64_t minuteOfRun = runMinute;
    std::size_t cellOfRun = runCell;
    double join = joinFrom;
    bool timedBefore = hadTimed;
    std::uint64_t oneSecond = spacingsOfOne;
    std::uint32_t* const spacings = counting->shortSpacings.data();
    counting->shortSpacingsUsed = true;
    const Entry* const end = pending.data() + pendingCount;
    for (const Entry* e = pending.data(); e != end; ++e) {
      const std::uint32_t stamp =
          std::uint32_t{(*e)[entry::kHours]} << 8 | std::uint32_t{(*e)[entry::kMinutes]};
      const std::int32_t second = event_time::kTimeTables.seconds[(*e)[entry::kSeconds]];
      std::int64_t at = kNoTime;
      if (stamp == stampOfMinute && second >= lastSecond) [[likely]] {
        // The spacing from the last timed entry, of the same minute: those of
        // 0 and 1 s, a dense record's, are counted without a store (the 1 s
        // ones here, the 0 s ones from all the others at the end).
        const auto spacing = static_cast<std::uint32_t>(second - lastSecond);
        if (spacing > 1) [[unlikely]] {
          ++spacings[spacing];
        } else {
          oneSecond += spacing;
        }
        previous = minuteStart + second;
        lastSecond = second;
        at = midnight + previous;
      } else if (const std::int32_t time =
                     TimeOfDay((*e)[entry::kSeconds], (*e)[entry::kMinutes], (*e)[entry::kHours]);
                 time >= 0) {
        const std::int64_t was = midnight + previous;
        // As EventClock::Next: a time before the last is of the next day.
        if (time < previous) midnight += kSecondsPerDay;
        if (timedBefore) Spacing(midnight + time - was);
        timedBefore = true;
        previous = time;
        minuteStart = time - second;
        lastSecond = second;
        stampOfMinute = stamp;
        at = midnight + time;
      }
      const auto reading0 = static_cast<std::uint16_t>(ReadingOf(0, *e));
      if (tallies[reading0].count++ == 0) [[unlikely]] {
        Meet(0, reading0, IndexOf(e), at);
      }
      std::size_t cell = tallies[reading0].cell;
      if (tallies[reading0].rank >= join) [[unlikely]] {
        KeepLargest(reading0, IndexOf(e), at);
        join = joinFrom;
      }
      if constexpr (Count == 2) {
        const auto reading1 = static_cast<std::uint16_t>(ReadingOf(1, *e));
        Tally& other = tallies[kReadings + reading1];
        if (other.count++ == 0) [[unlikely]] {
          Meet(1, reading1, IndexOf(e), at);
        }
        cell += other.cell;
      }
      // Still the run's minute and cell: nothing to count yet.
      if (static_cast<std::uint64_t>(at - minuteOfRun) >= kSecondsPerMinute || cell != cellOfRun)
          [[unlikely]] {
        NewRun(at, cell, IndexOf(e));
        minuteOfRun = runMinute;
        cellOfRun = runCell;
      }
    }
    hadTimed = timedBefore;
    spacingsOfOne = oneSecond;
    clock = EventClock(EventClock::State{midnight, previous});
    // The last entry with a time of day, for the record's last event.
    for (std::uint32_t k = pendingCount; k-- > 0;) {
      const Entry& e = pending[k];
      if (TimeOfDay(e[entry::kSeconds], e[entry::kMinutes], e[entry::kHours]) >= 0) {
        lastTimed = pendingFirst + k;
        break;
      }
    }
    pendingFirst += pendingCount;
    pendingCount = 0;
  }

  // Counts the entries taken so far.
  void CountPending() {
    if (pendingCount == 0) return;
    if (count == 2) {
      CountPendingOf<2>();
    } else {
      CountPendingOf<1>();
    }
  }

  // A full batch, or an entry that does not follow the last one taken (never
  // in a walk: the run then ends with the last): the entries so far counted,
  // a batch begun at `index`.
  [[gnu::noinline]] void Restart(std::uint32_t index) {
    CountPending();
    if (index != pendingFirst) {
      CountRun(pendingFirst);
      runMinute = kNoRun;
    }
    pendingFirst = index;
  }

  // Only the entry's bytes, until the batch is full. The count is set from
  // the entry's index, so that no entry waits for the one before it.
  [[gnu::always_inline]] inline void Take(const WalkEntry& e) {
    std::uint32_t k = e.index() - pendingFirst;
    if (k != pendingCount || k == kBatch) [[unlikely]] {
      Restart(e.index());
      k = 0;
    }
    pending[k] = e.bytes();
    pendingCount = k + 1;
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
      for (std::size_t c = 0; c < count; ++c) {
        const std::size_t level = rest % levels;
        rest /= levels;
        for (std::size_t t = 0; t < level; ++t) counts.atOrAbove[c * thresholds + asked[t]] += n;
      }
    }
  }

  // The median spacing from the spacings counted (the short ones' last bin
  // read from the long ones), the usual spacing's limit, and the gaps beyond it.
  void Capture() {
    Counting& c = *counting;
    // Every timed event but the first has a spacing: those of 0 s within a
    // minute are the ones counted nowhere.
    const std::uint64_t timed = stats.events - stats.untimed;
    if (timed < 2) return;
    const std::uint64_t n = timed - 1;
    std::uint64_t counted = spacingsOfOne;
    for (const std::uint32_t k : c.shortSpacings) counted += k;
    c.shortSpacings[1] += static_cast<std::uint32_t>(spacingsOfOne);
    c.shortSpacings[0] += static_cast<std::uint32_t>(n - counted);
    DataCapture& out = stats.capture;
    const std::uint64_t middle = (n - 1) / 2;  // the lower median's rank
    std::uint64_t below = 0;
    bool found = false;
    for (std::size_t sec = 0; sec + 1 < kShortSpacings && !found; ++sec) {
      if (middle < below + c.shortSpacings[sec]) {
        out.medianSpacing = static_cast<std::int64_t>(sec);
        found = true;
      }
      below += c.shortSpacings[sec];
    }
    std::vector<std::uint32_t> met = c.longMet;
    std::sort(met.begin(), met.end());
    if (!found) {
      // Among the long ones, from a minute on.
      out.medianSpacing = kLongestUsualGap;
      for (const std::uint32_t bin : met) {
        const std::int64_t seconds = bin + kShortestGap;
        if (middle < below + c.longSpacings[bin]) {
          out.medianSpacing = seconds;
          break;
        }
        below += c.longSpacings[bin];
      }
    }
    out.gapFrom = std::clamp(kGapFactor * out.medianSpacing, kShortestGap, kLongestUsualGap);
    for (const std::uint32_t bin : met) {
      const std::int64_t seconds = bin + kShortestGap;
      if (seconds <= out.gapFrom) continue;
      out.gaps += c.longSpacings[bin];
      out.gapSeconds += seconds * c.longSpacings[bin];
    }
  }

  EventCounts Empty() const {
    EventCounts counts;
    counts.atOrAbove.assign(count * (levels - 1), 0);
    return counts;
  }
};

StatisticsWalk::StatisticsWalk(const StatisticsOptions& options)
    : state_(std::make_unique<State>(options)) {}

StatisticsWalk::~StatisticsWalk() = default;

bool StatisticsWalk::Begin(const WalkedRecord& record) {
  State& s = *state_;
  s.Reset();
  RecordStatistics& stats = s.stats;
  stats.listed = record.listed;
  stats.modeName = std::string(record.modeName());
  // The line as the list shows it: numbered by its list line.
  stats.summary =
      DisplayUtf8(ListText(DecodeHeader(record.header, record.listed.listNumber - 1).line));
  stats.date = record.date;
  stats.shifts = s.options.shifts;
  stats.percentiles = s.options.percentiles;
  if (stats.shifts.empty()) stats.shifts.push_back(0);
  if (!record.columns) return true;

  const ValueColumns& columns = *record.columns;
  s.valueColumns = columns;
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
  s.count = count;
  s.counting->Begin(s.cells);
  s.mostDays = s.options.mostDays;
  s.dayCells.assign(s.cells, 0);  // the more days'
  s.shiftCells.assign(s.cells, 0);
  for (std::size_t c = 0; c < count; ++c) {
    ColumnStatistics column;
    column.quantity = Quantity(columns, c);
    column.atOrAbove.assign(stats.applied.size(), 0);
    stats.columns.push_back(std::move(column));
  }
  s.counting->MapShifts(stats.shifts);
  s.firstShift = stats.shifts.front();
  s.clock = EventClock(record.header);
  return true;
}

bool StatisticsWalk::Take(const WalkEntry& entry) {
  state_->Take(entry);
  return true;
}

bool StatisticsWalk::End() {
  State& s = *state_;
  RecordStatistics& stats = s.stats;
  if (s.count == 0) return true;
  s.CountPending();
  Counting& counting = *s.counting;
  for (const Met& met : counting.met[0]) stats.events += counting.TallyOf(0, met.reading).count;
  s.CountRun(s.pendingFirst);
  if (stats.first.event != 0) {
    const EventClock::State clock = s.clock.state();
    stats.last = {s.lastTimed + 1, {true, clock.midnight + clock.previous}};
  }
  for (std::size_t c = 0; c < s.count; ++c) {
    ColumnStatistics& out = stats.columns[c];
    std::vector<Run> runs;
    long double sum = 0;
    for (const Met& met : counting.met[c]) {
      const std::uint32_t n = counting.TallyOf(c, met.reading).count;
      switch (met.value.state) {
        case ColumnValue::State::Number:
          out.numbers += n;
          sum += static_cast<long double>(met.value.value) * n;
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
      for (std::size_t t = 0; t < met.level; ++t) out.atOrAbove[s.asked[t]] += n;
      if (AtTop(met.value, *s.valueColumns)) out.atTop += n;
      if (AtFloor(met.value, *s.valueColumns)) out.atFloor += n;
      if (met.ranked) runs.push_back({met.rank, met.value, n, met.first});
    }
    out.top = s.valueColumns->top ? s.valueColumns->top : s.valueColumns->limit;
    out.floor = s.valueColumns->floor;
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
    out.median = Percentile(merged, ranked, 50 * kPercentScale);
    out.p90 = Percentile(merged, ranked, 90 * kPercentScale);
    out.p99 = Percentile(merged, ranked, 99 * kPercentScale);
    for (const std::uint32_t p : stats.percentiles) {
      out.percentiles.push_back(Percentile(merged, ranked, p));
    }
  }

  s.Capture();

  // Hours and shifts from the minutes counted in, days and shifts of days
  // from theirs.
  for (EventCounts& hour : stats.hours) hour = s.Empty();
  stats.shiftTotals.assign(stats.shifts.size(), s.Empty());
  for (std::size_t minute = 0; minute < kMinutesPerDay; ++minute) {
    if (!counting.touched[minute]) continue;
    const std::uint64_t* cells = counting.minutes.data() + minute * s.cells;
    s.AddCells(stats.hours[minute / kMinutesPerHour], cells);
    s.AddCells(stats.shiftTotals[counting.shiftOfMinute[minute]], cells);
  }
  for (const DayCells& d : s.days) {
    stats.days.push_back({d.day, s.Empty()});
    s.AddCells(stats.days.back().counts, s.dayCells.data() + d.at);
  }
  for (const DayCells& d : s.shiftDays) {
    stats.shiftDays.push_back({d.day, d.shift, s.Empty()});
    s.AddCells(stats.shiftDays.back().counts, s.shiftCells.data() + d.at);
  }
  stats.moreDays = {s.moreDays, s.Empty()};
  stats.moreShiftDays = {s.moreShiftDays, s.Empty()};
  if (stats.date) {
    s.AddCells(stats.moreDays.counts, s.dayCells.data());
    s.AddCells(stats.moreShiftDays.counts, s.shiftCells.data());
  }
  return true;
}

RecordStatistics StatisticsWalk::Result(const ExportResult& result) {
  state_->stats.result = result;
  return std::move(state_->stats);
}

AgainstRange Against(const ColumnStatistics& column, double threshold) {
  if (column.top && threshold >= *column.top) return AgainstRange::AtOrAboveTop;
  if (column.floor && threshold <= *column.floor) return AgainstRange::AtOrBelowFloor;
  return AgainstRange::Within;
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
