#include "app/event_search.hpp"

#include <algorithm>

namespace korvan::app {

namespace {

// Whether a pixel column may hold an event at or above the threshold.
bool MayHold(const SeriesColumn& c, std::size_t count, double threshold,
             std::optional<double> limit) {
  for (std::size_t s = 0; s < count; ++s) {
    const ValueTally& t = c.tally[s];
    if (t.infinite > 0) return true;
    if (t.overflows > 0 && !(limit && threshold > *limit)) return true;
    if (t.numbers > 0 && t.highest >= threshold) return true;
  }
  return false;
}

}  // namespace

bool AtOrAbove(const ColumnValue& v, double threshold, std::optional<double> limit) {
  switch (v.state) {
    case ColumnValue::State::Number:
      return v.value >= threshold;
    case ColumnValue::State::Overflow:
      return !(limit && threshold > *limit);
    case ColumnValue::State::Infinite:
      return true;
    case ColumnValue::State::None:
      break;
  }
  return false;
}

std::optional<EventRow> FindAtOrAbove(InputFile& recording, const ListedRecord& record,
                                      const RecordSeries& whole, std::int64_t from, bool forward,
                                      double threshold, Progress& progress) {
  const std::int64_t entries = whole.entries();
  RecordEntries read(recording, record, whole);
  const auto hit = [&](std::int64_t i) -> std::optional<EventRow> {
    std::optional<EventRow> row = read.At(static_cast<std::uint32_t>(i));
    if (!row) return std::nullopt;
    for (std::size_t s = 0; s < whole.count; ++s) {
      if (AtOrAbove(row->values[s], threshold, whole.limit)) return row;
    }
    return std::nullopt;
  };
  const std::int64_t step = forward ? 1 : -1;
  progress.Start(entries);
  if (whole.columns.empty()) {
    // Every entry is a point: their values are known without a read.
    for (std::int64_t i = from + step; i >= 0 && i < entries; i += step) {
      for (std::size_t s = 0; s < whole.count; ++s) {
        if (AtOrAbove(whole.series[s][static_cast<std::size_t>(i)].value, threshold, whole.limit)) {
          return read.At(static_cast<std::uint32_t>(i));
        }
      }
    }
    return std::nullopt;
  }
  // Column by column from the one holding `from`; those that cannot hold one skipped.
  const auto& columns = whole.columns;
  const auto holding = std::upper_bound(
      columns.begin(), columns.end(), from,
      [](std::int64_t i, const SeriesColumn& c) { return i < std::int64_t{c.lastEvent}; });
  std::int64_t c = std::clamp<std::int64_t>(holding - columns.begin(), 0,
                                            static_cast<std::int64_t>(columns.size()) - 1);
  for (; c >= 0 && c < static_cast<std::int64_t>(columns.size()); c += step) {
    const SeriesColumn& column = columns[static_cast<std::size_t>(c)];
    if (!MayHold(column, whole.count, threshold, whole.limit)) continue;
    const std::int64_t first = std::int64_t{column.firstEvent} - 1;
    const std::int64_t last = std::int64_t{column.lastEvent} - 1;
    std::int64_t i = forward ? std::max(first, from + 1) : std::min(last, from - 1);
    for (; i >= first && i <= last; i += step) {
      if (progress.Due()) {
        progress.SetProgress(i);
        if (progress.StopRequested()) return std::nullopt;
      }
      if (auto row = hit(i)) return row;
    }
  }
  return std::nullopt;
}

}  // namespace korvan::app
