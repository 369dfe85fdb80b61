#include "export/record_series.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "export/record_walk.hpp"
#include "recording/layout.hpp"

namespace korvan {

namespace {

constexpr std::int64_t kDay = 86400;

// The seconds each byte of a time stamp stands for, read digit by digit as the
// CSV prints them, so that reading a time stamp costs three look-ups.
struct TimeTables {
  std::array<std::int32_t, 256> hours{}, minutes{}, seconds{};
};

constexpr std::int32_t BcdValue(int b) {
  return 10 * (b >> 4) + (b & 0x0F);
}

constexpr TimeTables MakeTimeTables() {
  TimeTables t;
  for (int b = 0; b < 256; ++b) {
    std::int32_t h = BcdValue(b);
    if ((b & kTwelveHourBit) != 0) {
      h = BcdValue(b & kTwelveHourMask) % 12;  // 12 AM is midnight, 12 PM noon
      if ((b & kPmBit) != 0) h += 12;
    }
    const auto i = static_cast<std::size_t>(b);
    t.hours[i] = 3600 * h;
    t.minutes[i] = 60 * BcdValue(b);
    t.seconds[i] = BcdValue(b);
  }
  return t;
}

constexpr TimeTables kTimeTables = MakeTimeTables();

std::int32_t Seconds(std::uint8_t seconds, std::uint8_t minutes, std::uint8_t hours) {
  return kTimeTables.hours[hours] + kTimeTables.minutes[minutes] + kTimeTables.seconds[seconds];
}

// One pixel column of entries: its lowest and highest value, its last empty
// one, if any, and the tally of its values. Overflows rank above every number.
struct Column {
  bool any = false;
  bool gap = false;
  SeriesPoint low, high, empty;
  double lowRank = 0, highRank = 0;
  ValueTally tally;

  void Add(double seconds, std::uint32_t event, const ColumnValue& v) {
    tally.Add(v);
    if (v.state == ColumnValue::State::None) {
      gap = true;
      empty = {seconds, event, v};
      return;
    }
    const double rank = v.state == ColumnValue::State::Overflow ? 1e308 : v.value;
    if (!any) {
      any = true;
      low = high = {seconds, event, v};
      lowRank = highRank = rank;
      return;
    }
    // The first of equal values is kept.
    if (rank < lowRank) {
      low = {seconds, event, v};
      lowRank = rank;
    }
    if (rank > highRank) {
      high = {seconds, event, v};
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
// and tally.
class SeriesReader {
 public:
  SeriesReader(RecordSeries& out, std::size_t columns) : out_(out), columns_(columns) {}

  bool Begin(const WalkedRecord& record) {
    out_.date = record.date;
    out_.modeName = std::string(record.modeName());
    if (!record.columns) return true;
    values_ = &*record.columns;
    out_.unit = std::string(values_->unit);
    out_.limit = values_->limit;
    out_.count = values_->count();
    present_ = record.entriesPresent;
    reduce_ = columns_ > 0 && present_ > columns_;
    if (reduce_) {
      readings_.emplace(out_.count);
      nextColumnAt_ = ColumnStart(1);
    }
    return true;
  }

  bool Take(const WalkEntry& e) {
    const std::uint32_t i = e.index();
    // Whole seconds, counted exactly: an earlier time than the last is the next day.
    std::int64_t time = Seconds(e.seconds(), e.minutes(), e.hours()) + day_;
    if (time < previous_) {
      day_ += kDay;
      time += kDay;
    }
    previous_ = time;
    const auto seconds = static_cast<double>(time);
    if (!reduce_) {
      for (std::size_t s = 0; s < out_.count; ++s) {
        out_.series[s].push_back({seconds, i + 1, e.Value(s)});
      }
      return true;
    }
    readings_->Add(e.bytes());
    if (i >= nextColumnAt_) {
      Flush();
      // Columns without an entry of their own (never, with more entries than columns).
      while (i >= nextColumnAt_) nextColumnAt_ = ColumnStart(++currentColumn_ + 1);
    }
    if (!open_) span_ = {seconds, seconds, i + 1, i + 1, {}};
    span_.lastSeconds = seconds;
    span_.lastEvent = i + 1;
    open_ = true;
    for (std::size_t s = 0; s < out_.count; ++s) column_[s].Add(seconds, i + 1, e.Value(s));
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
  // The first entry of pixel column c: i × columns / present grows past the
  // column before it there.
  std::uint64_t ColumnStart(std::uint64_t c) const {
    return (c * present_ + columns_ - 1) / columns_;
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
  std::size_t columns_;
  const ValueColumns* values_ = nullptr;
  std::uint32_t present_ = 0;
  bool reduce_ = false;
  std::optional<ReadingCounts> readings_;
  std::array<Column, 2> column_{};
  SeriesColumn span_;  // of the pixel column being filled, once it holds an entry
  bool open_ = false;
  std::uint64_t currentColumn_ = 0;
  std::uint64_t nextColumnAt_ = 0;
  std::int64_t day_ = 0;
  std::int64_t previous_ = -1;  // none yet: every time of day is at least 0
};

}  // namespace

RecordSeries ReadRecordSeries(InputFile& recording, const ListedRecord& record, std::size_t columns,
                              Progress& progress) {
  RecordSeries out;
  SeriesReader reader(out, columns);
  out.result = WalkRecord(recording, record, progress, reader);
  return out;
}

}  // namespace korvan
