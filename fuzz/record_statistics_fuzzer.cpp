// The statistics of any record, at thresholds and shifts the input picks. The
// input is a recording from offset 512 on, as the export harness takes it; the
// record at 512 and the first records the scan lists are counted, plainly and
// stopped at a step the input picks, and written as text, CSV and JSON. The
// counts must add up (states to events, hours, shifts and days to the timed
// events), the order statistics lie in order, a higher threshold never counts
// more, the ten largest come largest first, a stop counts a prefix of the
// events, a threshold's text reads back as it, the CSV holds whole rows of
// its header's fields and the JSON is JSON.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "export/statistics/record_statistics.hpp"
#include "export/statistics/statistics_options.hpp"
#include "export/statistics/statistics_output.hpp"
#include "export/views/record_series.hpp"
#include "fuzz/fuzz_records.hpp"
#include "fuzz/fuzz_support.hpp"
#include "fuzz/text_checks.hpp"
#include "tests/support/fakes.hpp"

namespace korvan::fuzz {
namespace {

using State = ColumnValue::State;
using korvan::testing::StepProgress;

// The place of a value in the statistics' order, as they rank it: an overflow
// just above its limit; nothing for no value.
bool Ranked(const ColumnValue& v) {
  return v.state != State::None && !std::isnan(v.value);
}
double Rank(const ColumnValue& v) {
  return v.state == State::Overflow ? std::nextafter(v.value, INFINITY) : v.value;
}

void CheckCounts(const RecordStatistics& s) {
  KORVAN_FUZZ_CHECK(s.events == s.result.entriesDone);
  KORVAN_FUZZ_CHECK(s.untimed <= s.events);
  if (!s.knownMode()) {
    KORVAN_FUZZ_CHECK(s.columns.empty() && s.largest.empty());
    return;
  }
  const std::uint64_t timed = s.events - s.untimed;
  KORVAN_FUZZ_CHECK((s.first.event == 0) == (timed == 0));
  if (s.first.event != 0) {
    KORVAN_FUZZ_CHECK(s.first.event <= s.last.event && *s.span() >= 0);
  }
  std::uint64_t hours = 0;
  for (const EventCounts& h : s.hours) hours += h.events;
  KORVAN_FUZZ_CHECK(hours == timed);
  std::uint64_t shifts = 0;
  for (const EventCounts& h : s.shiftTotals) shifts += h.events;
  KORVAN_FUZZ_CHECK(s.shiftTotals.size() == s.shifts.size() && shifts == timed);
  if (s.date) {
    std::uint64_t days = 0;
    for (std::size_t i = 0; i < s.days.size(); ++i) {
      KORVAN_FUZZ_CHECK(i == 0 || s.days[i].day > s.days[i - 1].day);
      days += s.days[i].counts.events;
    }
    KORVAN_FUZZ_CHECK(days == timed);
    std::uint64_t shiftDays = 0;
    for (const ShiftCounts& d : s.shiftDays) shiftDays += d.counts.events;
    KORVAN_FUZZ_CHECK(shiftDays == timed);
  } else {
    KORVAN_FUZZ_CHECK(s.days.empty() && s.shiftDays.empty());
  }
  KORVAN_FUZZ_CHECK(s.applied.size() + s.notApplied.size() <= kMostThresholds);
  for (const ColumnStatistics& c : s.columns) {
    KORVAN_FUZZ_CHECK(c.numbers + c.overflows + c.infinite + c.none == s.events);
    KORVAN_FUZZ_CHECK(c.atOrAbove.size() == s.applied.size());
    // Each threshold counts what a lower one counts, or fewer.
    for (std::size_t a = 0; a < s.applied.size(); ++a) {
      KORVAN_FUZZ_CHECK(c.atOrAbove[a] <= s.events);
      for (std::size_t b = 0; b < s.applied.size(); ++b) {
        if (s.applied[a].value <= s.applied[b].value) {
          KORVAN_FUZZ_CHECK(c.atOrAbove[a] >= c.atOrAbove[b]);
        }
      }
    }
    const bool any = Ranked(c.least.value);
    KORVAN_FUZZ_CHECK(any == Ranked(c.largest.value));
    if (!any) continue;
    KORVAN_FUZZ_CHECK(c.least.at.event >= 1 && c.largest.at.event >= 1);
    KORVAN_FUZZ_CHECK(c.least.at.event <= s.events && c.largest.at.event <= s.events);
    const std::array<const ColumnValue*, 5> order{&c.least.value, &c.median, &c.p90, &c.p99,
                                                  &c.largest.value};
    for (std::size_t i = 1; i < order.size(); ++i) {
      KORVAN_FUZZ_CHECK(Ranked(*order[i]) && Rank(*order[i - 1]) <= Rank(*order[i]));
    }
    if (c.mean.state == State::Number && std::isfinite(c.mean.value)) {
      // Of the numbers alone, which lie between the least and the largest ranked.
      const double slack = 1e-9 * std::max(std::abs(c.mean.value), 1e-300);
      if (c.least.value.state == State::Number) {
        KORVAN_FUZZ_CHECK(c.mean.value >= c.least.value.value - slack);
      }
      if (c.largest.value.state == State::Number) {
        KORVAN_FUZZ_CHECK(c.mean.value <= c.largest.value.value + slack);
      }
    }
  }
  KORVAN_FUZZ_CHECK(s.largest.size() <= kLargestEvents);
  for (std::size_t i = 0; i < s.largest.size(); ++i) {
    KORVAN_FUZZ_CHECK(Ranked(s.largest[i].value));
    KORVAN_FUZZ_CHECK(i == 0 || Rank(s.largest[i].value) <= Rank(s.largest[i - 1].value));
  }
  if (!s.largest.empty()) {
    KORVAN_FUZZ_CHECK(Rank(s.largest.front().value) == Rank(s.columns.front().largest.value));
  }
}

// A stop counts the events before it, as the whole count does.
void CheckStopped(const RecordStatistics& stopped, const RecordStatistics& whole) {
  KORVAN_FUZZ_CHECK(stopped.events <= whole.events);
  if (stopped.result.status != ExportStatus::Stopped) {
    KORVAN_FUZZ_CHECK(stopped.events == whole.events);
    return;
  }
  for (std::size_t c = 0; c < stopped.columns.size(); ++c) {
    const ColumnStatistics& part = stopped.columns[c];
    const ColumnStatistics& all = whole.columns[c];
    KORVAN_FUZZ_CHECK(part.numbers <= all.numbers && part.overflows <= all.overflows);
    for (std::size_t t = 0; t < part.atOrAbove.size(); ++t) {
      KORVAN_FUZZ_CHECK(part.atOrAbove[t] <= all.atOrAbove[t]);
    }
  }
}

void CheckOutputs(const RecordStatistics& s) {
  std::string text;
  AppendStatisticsText(text, "fuzz.esd", s);
  KORVAN_FUZZ_CHECK(IsUtf8(text) && (text.empty() || text.ends_with('\n')));
  std::string csv;
  AppendStatisticsCsv(csv, "fuzz.esd", s);
  KORVAN_FUZZ_CHECK(IsUtf8(csv));
  const std::size_t fields = CsvFields(kStatisticsCsvHeader).size();
  for (const std::string_view row : CsvRows(csv)) {
    KORVAN_FUZZ_CHECK(CsvFields(row).size() == fields);
  }
  std::string json = "[";
  AppendStatisticsJson(json, "fuzz.esd", s);
  json += "]";
  KORVAN_FUZZ_CHECK(IsUtf8(json) && IsJson(json));
  for (const Threshold& t : s.applied) {
    // A threshold's text reads back as the threshold.
    const auto again = ParseThreshold(t.Text());
    KORVAN_FUZZ_CHECK(again.has_value() && again->unit == t.unit &&
                      (again->value == t.value || (again->value == 0 && t.value == 0)));
  }
}

}  // namespace
}  // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  using namespace korvan::fuzz;
  FuzzRecording recording(std::span(data, size));
  const StatisticsOptions options = StatisticsOptionsOf(recording.mix);
  for (const ListedRecord& record : recording.records) {
    StepProgress plain;
    const RecordStatistics whole = StatisticsOf(recording.memory(), record, options, plain);
    CheckCounts(whole);
    CheckOutputs(whole);
    // Every event the chart's series holds, the statistics count.
    NoProgress quiet;
    const RecordSeries series = ReadRecordSeries(recording.memory(), record, 0, quiet);
    KORVAN_FUZZ_CHECK(series.entries() == whole.events);
    if (plain.polls > 0) {
      StepProgress stop(
          static_cast<long>((recording.mix >> 24) % static_cast<std::uint64_t>(plain.polls)));
      const RecordStatistics part = StatisticsOf(recording.memory(), record, options, stop);
      CheckCounts(part);
      CheckStopped(part, whole);
    }
  }
  return 0;
}
