#include "export/views/record_series.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "export/walk/record_walk.hpp"
#include "recording/header_decoder.hpp"
#include "recording/layout.hpp"

namespace korvan {

namespace {

// One pixel column of entries: its lowest and highest value, its last empty
// one, if any, and the tally of its values. Overflows rank above every number.
struct Column {
  bool any = false;
  bool gap = false;
  SeriesPoint low, high, empty;
  double lowRank = 0, highRank = 0;
  ValueTally tally;

  void Add(SeriesPoint at, const ColumnValue& v) {
    tally.Add(v);
    at.value = v;
    if (v.state == ColumnValue::State::None) {
      gap = true;
      empty = at;
      return;
    }
    const double rank = v.state == ColumnValue::State::Overflow ? 1e308 : v.value;
    if (!any) {
      any = true;
      low = high = at;
      lowRank = highRank = rank;
      return;
    }
    // The first of equal values is kept.
    if (rank < lowRank) {
      low = at;
      lowRank = rank;
    }
    if (rank > highRank) {
      high = at;
      highRank = rank;
    }
  }
  // The kept points in the order of their events, so that a gap splits the
  // column's line where it happened: the lowest and the highest in event
  // order, the empty one merged in before the first that came after it.
  void EmitTo(std::vector<SeriesPoint>& out) const {
    const SeriesPoint* first = nullptr;
    const SeriesPoint* second = nullptr;
    if (any) {
      first = &low;
      if (high.eventNumber != low.eventNumber) second = &high;
      if (second != nullptr && second->eventNumber < first->eventNumber) std::swap(first, second);
    }
    bool gapPending = gap;
    for (const SeriesPoint* p : {first, second}) {
      if (p == nullptr) continue;
      if (gapPending && empty.eventNumber < p->eventNumber) {
        out.push_back(empty);
        gapPending = false;
      }
      out.push_back(*p);
    }
    if (gapPending) out.push_back(empty);
  }
};

}  // namespace

void ValueTally::AddOther(const ColumnValue& v) {
  switch (v.state) {
    case ColumnValue::State::Number:
      break;
    case ColumnValue::State::Overflow:
      ++overflows;
      break;
    case ColumnValue::State::Infinite:
      ++infinite;
      break;
    case ColumnValue::State::None:
      ++empty;
      break;
  }
}

namespace {

// The walk's consumer: every entry a point, or each pixel column's kept points
// and tally, over the entries of a stretch (a whole record, or a range of it
// whose walk starts up to a clock stride before it).
class SeriesReader {
 public:
  struct Stretch {
    std::size_t columns = 0;
    EntryRange range;                        // the entries kept, when not the whole record
    std::optional<EventClock::State> clock;  // before the walk's first entry; else the header's
    bool whole = true;
  };

  SeriesReader(RecordSeries& out, Stretch stretch) : out_(out), stretch_(stretch) {}

  bool Begin(const WalkedRecord& record) {
    out_.date = record.date;
    out_.modeName = std::string(record.modeName());
    out_.summary = std::string(ListText(record.decoded.line));
    if (stretch_.clock) {
      clock_.emplace(*stretch_.clock);
    } else {
      clock_.emplace(record.header);
    }
    // Until a time of day comes: the time the clock starts from.
    const EventClock::State start = clock_->state();
    last_ = start.midnight + std::max(start.previous, 0);
    if (!record.columns) return true;
    values_ = &*record.columns;
    out_.unit = std::string(values_->unit);
    out_.limit = values_->limit;
    out_.count = values_->count();
    if (stretch_.whole) stretch_.range = {0, record.entriesPresent};
    stretch_.range.end = std::min(stretch_.range.end, record.entriesPresent);
    out_.read = stretch_.range;
    present_ = stretch_.range.size();
    reduce_ = stretch_.columns > 0 && present_ > stretch_.columns;
    if (reduce_) {
      readings_.emplace(out_.count);
      nextColumnAt_ = ColumnStart(1);
    }
    return true;
  }

  bool Take(const WalkEntry& e) {
    const std::uint32_t i = e.index();
    if (stretch_.whole && i % kClockStride == 0) out_.clocks.push_back(clock_->state());
    const EventTime time = clock_->Next(e.seconds(), e.minutes(), e.hours());
    if (time.valid) last_ = time.seconds;
    if (i < stretch_.range.first || i >= stretch_.range.end) return true;
    const SeriesPoint at{static_cast<double>(last_), i + 1, {}, time.valid};
    if (!reduce_) {
      for (std::size_t s = 0; s < out_.count; ++s) {
        SeriesPoint p = at;
        p.value = e.Value(s);
        out_.series[s].push_back(p);
      }
      return true;
    }
    readings_->Add(e.bytes());
    if (i >= nextColumnAt_) {
      Flush();
      // Columns without an entry of their own (never, with more entries than columns).
      while (i >= nextColumnAt_) nextColumnAt_ = ColumnStart(++currentColumn_ + 1);
    }
    if (!open_) span_ = {at.seconds, at.seconds, i + 1, i + 1, {}};
    span_.lastSeconds = at.seconds;
    span_.lastEvent = i + 1;
    open_ = true;
    for (std::size_t s = 0; s < out_.count; ++s) column_[s].Add(at, e.Value(s));
    return true;
  }

  bool End() {
    if (reduce_) {
      Flush();
      out_.distribution = readings_->Distribution(*values_);
    }
    return true;
  }

  std::error_code OutputError() const { return {}; }

 private:
  // The first entry of pixel column c: its place in the stretch × columns /
  // present grows past the column before it there.
  std::uint64_t ColumnStart(std::uint64_t c) const {
    return stretch_.range.first + (c * present_ + stretch_.columns - 1) / stretch_.columns;
  }

  void Flush() {
    if (!open_) return;
    for (std::size_t s = 0; s < out_.count; ++s) {
      column_[s].EmitTo(out_.series[s]);
      span_.tally[s] = column_[s].tally;
    }
    out_.columns.push_back(span_);
    column_ = {};
    open_ = false;
  }

  RecordSeries& out_;
  Stretch stretch_;
  std::optional<EventClock> clock_;
  std::int64_t last_ = 0;  // the last time that was a time of day
  const ValueColumns* values_ = nullptr;
  std::uint32_t present_ = 0;
  bool reduce_ = false;
  std::optional<ReadingCounts> readings_;
  std::array<Column, 2> column_{};
  SeriesColumn span_;  // of the pixel column being filled, once it holds an entry
  bool open_ = false;
  std::uint64_t currentColumn_ = 0;
  std::uint64_t nextColumnAt_ = 0;
};

// Finds, in a stretch of entries, the first whose time is at least `low` and
// the last whose time is at most `high`.
class TimeFinder {
 public:
  TimeFinder(EventClock::State clock, double low, double high)
      : clock_(clock), low_(low), high_(high) {
    last_ = clock.midnight + std::max(clock.previous, 0);
  }

  bool Begin(const WalkedRecord&) { return true; }
  bool Take(const WalkEntry& e) {
    const EventTime time = clock_.Next(e.seconds(), e.minutes(), e.hours());
    if (time.valid) last_ = time.seconds;
    const auto seconds = static_cast<double>(last_);
    if (!first_ && seconds >= low_) first_ = e.index();
    if (seconds <= high_) lastAtMost_ = e.index();
    return true;
  }
  bool End() { return true; }
  std::error_code OutputError() const { return {}; }

  std::optional<std::uint32_t> first() const { return first_; }
  std::optional<std::uint32_t> lastAtMost() const { return lastAtMost_; }

 private:
  EventClock clock_;
  double low_, high_;
  std::int64_t last_ = 0;
  std::optional<std::uint32_t> first_;
  std::optional<std::uint32_t> lastAtMost_;
};

// The walk over `range` begins at the clock stride at or before its first entry.
EntryRange FromStride(EntryRange range) {
  return {range.first - range.first % kClockStride, range.end};
}

}  // namespace

RecordSeries ReadRecordSeries(InputFile& recording, const ListedRecord& record, std::size_t columns,
                              Progress& progress) {
  RecordSeries out;
  SeriesReader reader(out, {columns, {}, std::nullopt, true});
  out.result = WalkRecord(recording, record, progress, reader);
  return out;
}

EntryRange EntriesBetween(InputFile& recording, const ListedRecord& record,
                          const RecordSeries& whole, double low, double high, Progress& progress) {
  if (whole.count == 0 || !(low <= high)) return {};
  if (whole.columns.empty()) {
    // Every entry read is a point of each series, in entry order.
    const auto& points = whole.series[0];
    const auto first =
        std::lower_bound(points.begin(), points.end(), low,
                         [](const SeriesPoint& p, double t) { return p.seconds < t; });
    const auto last = std::upper_bound(
        first, points.end(), high, [](double t, const SeriesPoint& p) { return t < p.seconds; });
    if (first == last) return {};
    return {first->eventNumber - 1, std::prev(last)->eventNumber};
  }
  const auto& columns = whole.columns;
  const auto c1 =
      std::lower_bound(columns.begin(), columns.end(), low,
                       [](const SeriesColumn& c, double t) { return c.lastSeconds < t; });
  const auto c2 = std::upper_bound(
      c1, columns.end(), high, [](double t, const SeriesColumn& c) { return t < c.firstSeconds; });
  if (c1 == c2) return {};
  const auto& lastColumn = *std::prev(c2);
  // Inside the first column from its first entry on; inside the last up to its last.
  EntryRange found{c1->firstEvent - 1, lastColumn.lastEvent};
  const auto find = [&](const SeriesColumn& c) {
    const EntryRange walked = FromStride({c.firstEvent - 1, c.lastEvent});
    const std::size_t stride = walked.first / kClockStride;
    if (stride >= whole.clocks.size()) return TimeFinder({}, low, high);
    TimeFinder finder(whole.clocks[stride], low, high);
    WalkRecordRange(recording, record, walked, progress, finder);
    return finder;
  };
  if (c1->firstSeconds < low) {
    if (const auto first = find(*c1).first()) found.first = *first;
  }
  if (lastColumn.lastSeconds > high) {
    const TimeFinder finder = find(lastColumn);
    if (const auto last = finder.lastAtMost(); last && *last + 1 > found.first) {
      found.end = *last + 1;
    }
  }
  return found;
}

RecordSeries ReadRecordRange(InputFile& recording, const ListedRecord& record,
                             const RecordSeries& whole, EntryRange range, std::size_t columns,
                             Progress& progress) {
  RecordSeries out;
  const EntryRange walked = FromStride(range);
  const std::size_t stride = walked.first / kClockStride;
  if (range.empty() || stride >= whole.clocks.size()) {
    out.modeName = whole.modeName;
    out.unit = whole.unit;
    out.limit = whole.limit;
    out.count = whole.count;
    out.date = whole.date;
    out.summary = whole.summary;
    out.read = {range.first, range.first};
    return out;
  }
  SeriesReader reader(out, {columns, range, whole.clocks[stride], false});
  out.result = WalkRecordRange(recording, record, walked, progress, reader);
  // The entries the walk took before the range only set the clock.
  const std::uint32_t before = range.first - walked.first;
  out.result.entriesDone = out.result.entriesDone > before ? out.result.entriesDone - before : 0;
  return out;
}

}  // namespace korvan
