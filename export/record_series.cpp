#include "export/record_series.hpp"

#include <algorithm>

#include "export/entry_reader.hpp"
#include "recording/bytes.hpp"
#include "recording/header_decoder.hpp"

namespace korvan {

namespace {

constexpr double kDay = 86400;

int BcdValue(std::uint8_t b) {
  return 10 * bytes::HighNibble(b) + bytes::LowNibble(b);
}

// One pixel column of entries: its lowest and highest value, and whether it holds
// an empty one. Overflows rank above every number.
struct Column {
  bool any = false;
  bool gap = false;
  SeriesPoint low, high;

  static double Rank(const ColumnValue& v) {
    return v.state == ColumnValue::State::Overflow ? 1e308 : v.value;
  }
  void Add(const SeriesPoint& p) {
    if (p.value.state == ColumnValue::State::Empty) {
      gap = true;
      return;
    }
    if (!any || Rank(p.value) < Rank(low.value)) low = p;
    if (!any || Rank(p.value) > Rank(high.value)) high = p;
    any = true;
  }
  void EmitTo(std::vector<SeriesPoint>& out, const SeriesPoint& gapAt) {
    if (gap) out.push_back(gapAt);
    if (!any) return;
    const bool lowFirst = low.eventNumber <= high.eventNumber;
    out.push_back(lowFirst ? low : high);
    if (low.eventNumber != high.eventNumber) out.push_back(lowFirst ? high : low);
  }
};

}  // namespace

double SecondsOfDay(std::uint8_t seconds, std::uint8_t minutes, std::uint8_t hours) {
  int h = 0;
  if ((hours & kTwelveHourBit) != 0) {
    h = BcdValue(hours & kTwelveHourMask) % 12;  // 12 AM is midnight, 12 PM noon
    if ((hours & kPmBit) != 0) h += 12;
  } else {
    h = BcdValue(hours);
  }
  return 3600.0 * h + 60.0 * BcdValue(minutes) + BcdValue(seconds);
}

RecordSeries ReadRecordSeries(InputFile& recording, const ListedRecord& record, std::size_t columns,
                              Progress& progress) {
  RecordSeries out;
  std::array<std::uint8_t, kHeaderSize> header{};
  if (!ReadRecordHeader(recording, record.offset, header)) {
    out.status = ExportStatus::ReadError;
    return out;
  }
  const RecordSettings settings = DecodeHeader(header, record.listedCount).settings;
  out.modeName = std::string(SensorModeName(settings.SensorMode).value_or("RECORD"));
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

  std::array<Column, 2> column{};
  std::size_t currentColumn = 0;
  double day = 0;
  double previous = -1;
  SeriesPoint gapAt;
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
      break;
    }
    double seconds = SecondsOfDay(entry[2], entry[3], entry[4]);
    if (previous >= 0 && seconds + day < previous) day += kDay;  // earlier than the last: next day
    seconds += day;
    previous = seconds;
    const EntryValues v = values->Values(entry);
    const std::size_t at =
        reduce ? static_cast<std::size_t>(static_cast<std::uint64_t>(i) * columns / present) : i;
    if (reduce && at != currentColumn) {
      for (std::size_t s = 0; s < out.count; ++s) column[s].EmitTo(out.series[s], gapAt);
      column = {};
      currentColumn = at;
    }
    for (std::size_t s = 0; s < out.count; ++s) {
      const SeriesPoint p{seconds, i + 1, v.columns[s]};
      if (reduce) {
        if (p.value.state == ColumnValue::State::Empty) gapAt = p;
        column[s].Add(p);
      } else {
        out.series[s].push_back(p);
      }
    }
    ++out.entries;
    if (read == EntryReader::Read::TimeFailed) {
      out.status = ExportStatus::ReadError;
      break;
    }
  }
  if (reduce) {
    for (std::size_t s = 0; s < out.count; ++s) column[s].EmitTo(out.series[s], gapAt);
  }
  if (out.status == ExportStatus::Complete && present < settings.EventCount) {
    out.status = ExportStatus::CutShort;
  }
  return out;
}

}  // namespace korvan
