#include "export/statistics/plant_summary.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace korvan {

namespace {

namespace chr = std::chrono;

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

PlantSummaryBuilder::PlantSummaryBuilder(const StatisticsOptions& options) {
  summary_.thresholds = options.thresholds;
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
  // The thresholds applied are those asked in the record's unit, in the order asked.
  std::size_t applied = 0;
  for (std::size_t t = 0; t < summary_.thresholds.size(); ++t) {
    if (applied < stats.applied.size() && stats.applied[applied] == summary_.thresholds[t]) {
      r.atOrAbove[t] += stats.columns.front().atOrAbove[applied];
      ++applied;
    }
  }
  const ValueAt& largest = stats.columns.front().largest;
  if (Ranked(largest.value)) {
    AddLargest(r.largest, {std::string(recording), largest.value, stats.unit, stats.notation,
                           stats.listed.listNumber, largest.at, WhenOf(stats, largest.at)});
  }
}

void PlantSummaryBuilder::Failed(std::string_view recording, std::string_view reason) {
  Of(recording).failure = std::string(reason);
}

void PlantSummaryBuilder::Empty(std::string_view recording) {
  Of(recording);
}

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
  return out;
}

}  // namespace korvan
