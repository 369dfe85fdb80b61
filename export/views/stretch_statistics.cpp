#include "export/views/stretch_statistics.hpp"

#include <optional>

#include "export/walk/event_time.hpp"
#include "recording/display_text.hpp"
#include "recording/header_decoder.hpp"
#include "recording/layout.hpp"

namespace korvan {

namespace {

std::uint8_t Bcd(std::int32_t v) {
  return static_cast<std::uint8_t>(v / 10 * 16 + v % 10);
}

// The statistics see the stretch as a record of its own: its entries numbered
// from 0 and its clock started from a header whose start time is the time of
// day the clock stands at before the stretch. The whole days before it, and
// the entries, are added back to what they count (Restore).
class StretchCounting {
 public:
  StretchCounting(StatisticsWalk& walk, EntryRange range, EventClock::State clock)
      : walk_(walk), range_(range), clock_(clock) {}

  bool Begin(const WalkedRecord& record) {
    record_ = record;
    // An unknown mode has no entries: nothing to wait for.
    if (!record.columns) return BeginStretch();
    return true;
  }

  bool Take(const WalkEntry& e) {
    if (e.index() < range_.first) {
      clock_.Next(e.seconds(), e.minutes(), e.hours());
      return true;
    }
    if (!begun_ && !BeginStretch()) return false;
    return walk_.Take(WalkEntry(e.index() - range_.first, e.bytes(), e.values()));
  }

  bool End() {
    if (!begun_ && !BeginStretch()) return false;
    return walk_.End();
  }

  std::error_code OutputError() const { return walk_.OutputError(); }

  // The clock before the stretch's first entry, once it began.
  const EventClock::State& start() const { return start_; }
  const WalkedRecord& record() const { return record_; }

 private:
  bool BeginStretch() {
    begun_ = true;
    start_ = clock_.state();
    WalkedRecord stretch = record_;
    if (start_.previous < 0) {
      stretch.header[header::kStartSeconds] = 0xFF;  // no time of day
    } else {
      stretch.header[header::kStartSeconds] = Bcd(start_.previous % 60);
      stretch.header[header::kStartMinutes] = Bcd(start_.previous / 60 % 60);
      stretch.header[header::kStartHours] = Bcd(start_.previous / 3600);
    }
    return walk_.Begin(stretch);
  }

  StatisticsWalk& walk_;
  EntryRange range_;
  EventClock clock_;
  EventClock::State start_;
  WalkedRecord record_;
  bool begun_ = false;
};

// An event of the stretch as the record numbers and times it.
void Restore(EventMoment& m, std::uint32_t first, std::int64_t midnight) {
  if (m.event == 0) return;
  m.event += first;
  if (m.time.valid) m.time.seconds += midnight;
}

void Restore(RecordStatistics& s, std::uint32_t first, std::int64_t midnight) {
  Restore(s.first, first, midnight);
  Restore(s.last, first, midnight);
  for (ColumnStatistics& c : s.columns) {
    Restore(c.least.at, first, midnight);
    Restore(c.largest.at, first, midnight);
  }
  for (ValueAt& v : s.largest) Restore(v.at, first, midnight);
  const std::int64_t days = midnight / kSecondsPerDay;
  for (DayCounts& d : s.days) d.day += days;
  for (ShiftCounts& d : s.shiftDays) d.day += days;
}

}  // namespace

RecordStatistics StatisticsOfStretch(InputFile& recording, const ListedRecord& record,
                                     const RecordSeries& whole, EntryRange range,
                                     const StatisticsOptions& options, Progress& progress) {
  // The walk begins at the clock stride at or before the range.
  EntryRange walked{range.first - range.first % kClockStride, range.end};
  const std::size_t stride = walked.first / kClockStride;
  std::optional<EventClock::State> clock;
  if (!range.empty() && stride < whole.clocks.size()) {
    clock = whole.clocks[stride];
  } else {
    // Nothing of it was read: a record's frame without events.
    range = {0, 0};
    walked = range;
  }
  StatisticsWalk walk(options);
  StretchCounting counting(walk, range, clock.value_or(EventClock::State{}));
  ExportResult result = WalkRecordRange(recording, record, walked, progress, counting);
  // The entries before the range only set the clock.
  const std::uint32_t before = range.first - walked.first;
  result.entriesDone = result.entriesDone > before ? result.entriesDone - before : 0;
  RecordStatistics stats = walk.Result(result);
  if (stats.modeName.empty()) {
    // The header could not be read: the record as the list knows it.
    stats.listed = record;
    stats.modeName = std::string(record.facts.modeName());
    return stats;
  }
  // The summary line of the record's own header, start time and all.
  stats.summary =
      DisplayUtf8(ListText(DecodeHeader(counting.record().header, record.listNumber - 1).line));
  Restore(stats, range.first, counting.start().midnight);
  return stats;
}

}  // namespace korvan
