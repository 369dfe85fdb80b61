#include "export/record_series.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "export/entry_reader.hpp"
#include "export/value_cache.hpp"
#include "recording/header_decoder.hpp"
#include "recording/record_date.hpp"

namespace korvan {

namespace {

constexpr double kDay = 86400;
// Records from this many entries on remember their values by reading.
constexpr std::uint32_t kCacheFrom = 1 << 14;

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

// One pixel column of entries: its lowest and highest value, its last empty
// one, if any, and the tally of its values. Overflows rank above every number.
struct Column {
  bool any = false;
  bool gap = false;
  SeriesPoint low, high, empty;
  ValueTally tally;

  static double Rank(const ColumnValue& v) {
    return v.state == ColumnValue::State::Overflow ? 1e308 : v.value;
  }
  void Add(const SeriesPoint& p) {
    tally.Add(p.value);
    if (p.value.state == ColumnValue::State::Empty) {
      gap = true;
      empty = p;
      return;
    }
    if (!any || Rank(p.value) < Rank(low.value)) low = p;
    if (!any || Rank(p.value) > Rank(high.value)) high = p;
    any = true;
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
  if (v.state == ColumnValue::State::Empty) {
    ++empty;
  } else if (v.state == ColumnValue::State::Overflow) {
    ++overflows;
  } else {
    ++infinite;
  }
}

double SecondsOfDay(std::uint8_t seconds, std::uint8_t minutes, std::uint8_t hours) {
  return kTimeTables.hours[hours] + kTimeTables.minutes[minutes] + kTimeTables.seconds[seconds];
}

RecordSeries ReadRecordSeries(InputFile& recording, const ListedRecord& record, std::size_t columns,
                              Progress& progress) {
  RecordSeries out;
  std::array<std::uint8_t, kHeaderSize> header{};
  if (!ReadRecordHeader(recording, record.offset, header)) {
    out.status = ExportStatus::ReadError;
    out.error = recording.LastError();
    return out;
  }
  const RecordSettings settings = DecodeHeader(header, record.listedCount).settings;
  out.date = RecordDate(header);
  out.modeName = std::string(SensorModeName(settings.SensorMode).value_or(kUnknownModeName));
  out.EventCount = settings.EventCount;
  const auto values = MakeValueColumns(settings);
  if (values == nullptr) return out;
  out.unit = std::string(values->unit());
  out.limit = values->limit();
  out.count = values->layout() == ColumnLayout::Esd ? 1 : 2;

  const std::int64_t bodyStart = record.offset + kEntryOffset;
  const std::uint32_t present =
      EntriesPresent(recording.size(), bodyStart, values->bytesRead(), settings.EventCount);
  const std::size_t valueBytes = values->layout() == ColumnLayout::Esd ? 2 : kEntrySize;
  EntryReader reader(recording, bodyStart, valueBytes);
  const bool reduce = columns > 0 && present > columns;
  // Filling the cache costs about as much as computing this many entries.
  std::optional<ValueCache> cache;
  if (present >= kCacheFrom) cache.emplace(*values);
  std::optional<ReadingCounts> readings;
  if (reduce) readings.emplace(out.count);

  std::array<Column, 2> column{};
  SeriesColumn span;  // of the pixel column being filled, once it holds an entry
  bool open = false;
  const auto flush = [&] {
    if (!open) return;
    for (std::size_t s = 0; s < out.count; ++s) {
      column[s].EmitTo(out.series[s]);
      span.tally[s] = column[s].tally;
    }
    out.columns.push_back(span);
    column = {};
    open = false;
  };
  // The first entry of the next pixel column: i × columns / present grows past
  // the current column there.
  std::uint64_t currentColumn = 0;
  const auto columnStart = [&](std::uint64_t c) { return (c * present + columns - 1) / columns; };
  std::uint64_t nextColumnAt = reduce ? columnStart(1) : 0;
  double day = 0;
  double previous = -1;
  progress.Start(present);
  Entry entry{};
  for (std::uint32_t i = 0; i < present; ++i) {
    if (progress.Due()) {
      progress.SetProgress(i);
      progress.Breathe();
      if (progress.StopRequested()) {
        out.status = ExportStatus::Stopped;
        break;
      }
    }
    const auto read = reader.Next(i, entry);
    if (read == EntryReader::Read::ValueFailed) {
      out.status = ExportStatus::ReadError;
      out.error = recording.LastError();
      break;
    }
    double seconds = SecondsOfDay(entry[2], entry[3], entry[4]);
    if (previous >= 0 && seconds + day < previous) day += kDay;  // earlier than the last: next day
    seconds += day;
    previous = seconds;
    const EntryValues v = cache ? cache->Values(entry) : values->Values(entry);
    if (readings) readings->Add(entry);
    if (reduce && i >= nextColumnAt) {
      flush();
      // Columns without an entry of their own (never, with more entries than columns).
      while (i >= nextColumnAt) nextColumnAt = columnStart(++currentColumn + 1);
    }
    if (reduce) {
      if (!open) span = {seconds, seconds, i + 1, i + 1, {}};
      span.lastSeconds = seconds;
      span.lastEvent = i + 1;
      open = true;
    }
    for (std::size_t s = 0; s < out.count; ++s) {
      const SeriesPoint p{seconds, i + 1, v.columns[s]};
      if (reduce) {
        column[s].Add(p);
      } else {
        out.series[s].push_back(p);
      }
    }
    ++out.entries;
    if (read == EntryReader::Read::TimeFailed) {
      out.status = ExportStatus::ReadError;
      out.error = recording.LastError();
      break;
    }
  }
  if (reduce) {
    flush();
    out.distribution = readings->Distribution(*values);
  }
  if (out.status == ExportStatus::Complete) {
    progress.SetProgress(present);
    if (present < settings.EventCount) out.status = ExportStatus::CutShort;
  }
  return out;
}

}  // namespace korvan
