// A record's values as chart series: time of day against value, computed by
// the same value columns as the CSV, reduced to a minimum and a maximum per
// pixel column for records wider than the chart.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "export/exporter.hpp"
#include "export/value_columns.hpp"

namespace korvan {

struct SeriesPoint {
  double seconds = 0;             // from midnight before the first event; the next day adds 86400
  std::uint32_t eventNumber = 0;  // 1-based, as the CSV numbers it
  ColumnValue value;              // Empty marks a gap
};

struct RecordSeries {
  std::string modeName;  // kUnknownModeName for an unknown mode
  std::string unit;      // UTF-8
  std::optional<double> limit;
  std::size_t count = 0;  // series: 1 in the ESD modes, 2 (peak, average) in the others
  std::array<std::vector<SeriesPoint>, 2> series;
  std::uint32_t EventCount = 0;  // what the header says
  std::uint32_t entries = 0;     // entries read
  ExportStatus status = ExportStatus::Complete;
  std::error_code error;  // ReadError: why, when the file layer could tell
};

// The seconds of a time stamp's three bytes (seconds, minutes, hours), read as
// the CSV prints them: BCD digits, the 12-hour form's AM and PM.
double SecondsOfDay(std::uint8_t seconds, std::uint8_t minutes, std::uint8_t hours);

// Reads the record's entries, every one as its own point when `columns` is 0.
// With more entries than `columns`, each column of entries keeps its lowest and
// highest value (an overflow counts as highest) and a gap where it holds an
// empty value; memory stays bounded by `columns`.
RecordSeries ReadRecordSeries(InputFile& recording, const ListedRecord& record, std::size_t columns,
                              Progress& progress);

}  // namespace korvan
