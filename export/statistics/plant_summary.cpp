#include "export/statistics/plant_summary.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace korvan {

namespace {

namespace chr = std::chrono;

constexpr std::size_t kNotApplied = static_cast<std::size_t>(-1);

// A time of day on a calendar date as one moment.
std::optional<chr::sys_seconds> WhenOf(const RecordStatistics& stats, const EventMoment& at) {
  if (!stats.date || at.event == 0 || !at.time.valid) return std::nullopt;
  return chr::sys_seconds(chr::sys_days(*stats.date)) + chr::seconds(at.time.seconds);
}

// A monitor's settings as its summary line says them: what follows the line's
// "//" (the number, events, date and start time before it are the record's).
std::string_view SettingsOf(std::string_view summary) {
  const std::size_t mark = summary.find("//");
  if (mark == std::string_view::npos) return summary;
  summary.remove_prefix(mark + 2);
  while (!summary.empty() && summary.front() == ' ') summary.remove_prefix(1);
  while (!summary.empty() && summary.back() == ' ') summary.remove_suffix(1);
  return summary;
}

void AddOnce(std::vector<std::string>& list, std::string_view text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.emplace_back(text);
}

// Orders numbers by value, an overflow above every number, +inf above all.
double RankOf(const ColumnValue& v) {
  return v.state == ColumnValue::State::Overflow
             ? std::nextafter(v.value, std::numeric_limits<double>::infinity())
             : v.value;
}

bool Ranked(const ColumnValue& v) {
  return v.state != ColumnValue::State::None && !std::isnan(v.value);
}

void AddLargest(std::vector<SummaryValue>& list, const SummaryValue& value) {
  const auto same = std::find_if(list.begin(), list.end(),
                                 [&](const SummaryValue& v) { return v.unit == value.unit; });
  if (same == list.end()) {
    list.push_back(value);
  } else if (RankOf(value.value) > RankOf(same->value)) {
    *same = value;
  }
}

void AddPeriod(RecordingSummary& to, std::optional<chr::sys_seconds> first,
               std::optional<chr::sys_seconds> last) {
  if (first && (!to.first || *first < *to.first)) to.first = first;
  if (last && (!to.last || *last > *to.last)) to.last = last;
}

// What one summary adds to another (the totals).
void AddInto(RecordingSummary& to, const RecordingSummary& from) {
  for (const std::string& line : from.settings) AddOnce(to.settings, line);
  for (const std::string& mode : from.modes) AddOnce(to.modes, mode);
  to.records += from.records;
  to.incomplete += from.incomplete;
  to.events += from.events;
  AddPeriod(to, from.first, from.last);
  to.monitoredSeconds += from.monitoredSeconds;
  to.gaps += from.gaps;
  to.gapSeconds += from.gapSeconds;
  for (std::size_t t = 0; t < to.atOrAbove.size() && t < from.atOrAbove.size(); ++t)
    to.atOrAbove[t] += from.atOrAbove[t];
  for (const SummaryValue& v : from.largest) AddLargest(to.largest, v);
}

}  // namespace

std::optional<double> RecordingSummary::EventsPerHour() const {
  if (monitoredSeconds <= 0) return std::nullopt;
  return static_cast<double>(events) * 3600.0 / static_cast<double>(monitoredSeconds);
}

PlantSummaryBuilder::PlantSummaryBuilder(const StatisticsOptions& options)
    : mostDays_(options.mostDays) {
  summary_.thresholds = options.thresholds;
  summary_.shifts = options.shifts;
  summary_.total.atOrAbove.assign(options.thresholds.size(), 0);
}

RecordingSummary& PlantSummaryBuilder::Of(std::string_view recording) {
  std::vector<RecordingSummary>& list = summary_.recordings;
  if (list.empty() || list.back().recording != recording) {
    RecordingSummary fresh;
    fresh.recording = std::string(recording);
    fresh.atOrAbove.assign(summary_.thresholds.size(), 0);
    list.push_back(std::move(fresh));
  }
  return list.back();
}

void PlantSummaryBuilder::Add(std::string_view recording, const RecordStatistics& stats) {
  RecordingSummary& r = Of(recording);
  ++r.records;
  if (!stats.knownMode() || stats.result.status != ExportStatus::Complete) ++r.incomplete;
  AddOnce(r.modes, stats.modeName);
  if (!stats.summary.empty()) AddOnce(r.settings, SettingsOf(stats.summary));
  r.events += stats.events;
  AddPeriod(r, WhenOf(stats, stats.first), WhenOf(stats, stats.last));
  if (const auto span = stats.span()) r.monitoredSeconds += *span;
  r.gaps += stats.capture.gaps;
  r.gapSeconds += stats.capture.gapSeconds;
  if (stats.columns.empty()) return;
  // The thresholds applied are those asked in the record's unit, in the order
  // asked: each asked one's place among them, or none.
  std::vector<std::size_t> asked(summary_.thresholds.size(), kNotApplied);
  std::size_t applied = 0;
  for (std::size_t t = 0; t < summary_.thresholds.size(); ++t) {
    if (applied < stats.applied.size() && stats.applied[applied] == summary_.thresholds[t]) {
      r.atOrAbove[t] += stats.columns.front().atOrAbove[applied];
      asked[t] = applied++;
    }
  }
  AddDays(stats, asked);
  const ValueAt& largest = stats.columns.front().largest;
  if (Ranked(largest.value)) {
    AddLargest(r.largest, {std::string(recording), largest.value, stats.unit, stats.notation,
                           stats.listed.listNumber, largest.at, WhenOf(stats, largest.at)});
  }
}

PlantDay* PlantSummaryBuilder::DayOf(chr::sys_days date, std::uint64_t events) {
  std::vector<PlantDay>& days = summary_.days;
  const auto at = std::lower_bound(days.begin(), days.end(), date,
                                   [](const PlantDay& d, chr::sys_days x) { return d.date < x; });
  if (at != days.end() && at->date == date) return &*at;
  if (days.size() >= mostDays_) {
    // Past the cap: counted together, each date once.
    summary_.moreDaysEvents += events;
    if (std::find(moreDates_.begin(), moreDates_.end(), date) == moreDates_.end()) {
      if (moreDates_.size() < mostDays_) moreDates_.push_back(date);
      ++summary_.moreDays;
    }
    return nullptr;
  }
  const auto i = at - days.begin();
  PlantDay fresh;
  fresh.date = date;
  fresh.atOrAbove.assign(summary_.thresholds.size(), 0);
  days.insert(at, std::move(fresh));
  dayShifts_.insert(dayShifts_.begin() + i, std::vector<PlantShift>{});
  return &days[static_cast<std::size_t>(i)];
}

void PlantSummaryBuilder::AddDays(const RecordStatistics& stats,
                                  const std::vector<std::size_t>& asked) {
  if (!stats.date) return;
  const std::size_t applied = stats.applied.size();
  for (const DayCounts& d : stats.days) {
    const auto date = stats.Day(d.day);
    PlantDay* day = DayOf(*date, d.counts.events);
    if (day == nullptr) continue;
    day->events += d.counts.events;
    for (std::size_t t = 0; t < asked.size(); ++t) {
      if (asked[t] != kNotApplied) day->atOrAbove[t] += d.counts.atOrAbove[asked[t]];
    }
  }
  // The days past the record's own cap: their dates are not known, so each
  // counts as a day of its own.
  summary_.moreDays += stats.moreDays.days;
  summary_.moreDaysEvents += stats.moreDays.counts.events;
  const std::size_t recording = summary_.recordings.size() - 1;
  for (const ShiftCounts& s : stats.shiftDays) {
    const auto date = stats.Day(s.day);
    const std::vector<PlantDay>& days = summary_.days;
    const auto at = std::lower_bound(days.begin(), days.end(), *date,
                                     [](const PlantDay& d, chr::sys_days x) { return d.date < x; });
    // A shift begun the day before the first listed is of no day listed.
    if (at == days.end() || at->date != *date) continue;
    std::vector<PlantShift>& shifts = dayShifts_[static_cast<std::size_t>(at - days.begin())];
    auto one = std::find_if(shifts.begin(), shifts.end(), [&](const PlantShift& p) {
      return p.recording == recording && p.shift == s.shift;
    });
    if (one == shifts.end()) {
      one = shifts.insert(shifts.end(), {recording, s.shift, 0, 0, {}});
      one->atOrAbove.assign(asked.size(), 0);
    }
    one->events += s.counts.events;
    for (std::size_t t = 0; t < asked.size() && applied > 0; ++t) {
      if (asked[t] != kNotApplied) one->atOrAbove[t] += s.counts.atOrAbove[asked[t]];
    }
    if (!one->atOrAbove.empty()) one->atOrAboveFirst = one->atOrAbove.front();
  }
}

void PlantSummaryBuilder::Failed(std::string_view recording, std::string_view reason) {
  Of(recording).failure = std::string(reason);
}

void PlantSummaryBuilder::Empty(std::string_view recording) {
  Of(recording);
}

namespace {

// A day's shifts on each recording gathered per shift, in the order asked.
std::vector<PlantDayShift> ShiftsOfDay(const std::vector<PlantShift>& onRecordings,
                                       std::size_t shiftCount, std::size_t thresholds) {
  std::vector<PlantDayShift> out;
  for (std::size_t shift = 0; shift < shiftCount; ++shift) {
    PlantDayShift one;
    one.shift = shift;
    one.atOrAbove.assign(thresholds, 0);
    std::uint64_t most = 0;
    for (const PlantShift& s : onRecordings) {
      if (s.shift != shift) continue;
      one.events += s.events;
      for (std::size_t t = 0; t < thresholds; ++t) one.atOrAbove[t] += s.atOrAbove[t];
      if (s.atOrAboveFirst > most) {
        most = s.atOrAboveFirst;
        one.most = s.recording;
      }
    }
    if (one.events > 0) out.push_back(std::move(one));
  }
  return out;
}

}  // namespace

PlantSummary PlantSummaryBuilder::Finish() const {
  PlantSummary out = summary_;
  for (const RecordingSummary& r : out.recordings) AddInto(out.total, r);
  out.ranking.resize(out.recordings.size());
  std::iota(out.ranking.begin(), out.ranking.end(), 0);
  const auto key = [&](std::size_t i) {
    const RecordingSummary& r = out.recordings[i];
    return r.atOrAbove.empty() ? r.events : r.atOrAbove.front();
  };
  std::stable_sort(out.ranking.begin(), out.ranking.end(),
                   [&](std::size_t a, std::size_t b) { return key(a) > key(b); });
  const bool byThreshold = !out.thresholds.empty();
  for (std::size_t d = 0; d < out.days.size(); ++d) {
    for (const PlantShift& s : dayShifts_[d]) {
      const auto rank = [&](const PlantShift& p) {
        return byThreshold ? p.atOrAboveFirst : p.events;
      };
      std::optional<PlantShift>& worst = out.days[d].worst;
      // A shift without any is no worst one.
      if (rank(s) > 0 && (!worst || rank(s) > rank(*worst))) worst = s;
    }
    out.days[d].shifts = ShiftsOfDay(dayShifts_[d], out.shifts.size(), out.thresholds.size());
  }
  return out;
}

}  // namespace korvan
