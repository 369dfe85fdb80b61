// The statistics of records as korvan-convert stats writes them: a readable
// text (aligned columns, values with their units), a tidy CSV and JSON. Each
// record's part is made on its own, in the order the records come, so that the
// parts of records counted side by side are written as one run would write
// them.
//
// The CSV follows the tidy CSV's rules (UTF-8, RFC 4180 with CR LF, one type
// per column in every file, numbers always with a point or an exponent,
// date-times in ISO 8601, the recording last), one row per record, quantity
// and statistic:
//
//   record,mode,quantity,statistic,hour,shift,date,threshold,value,unit,state,event,time,day,time_of_day,status,recording
//   14,ESD_CDM,value,max,,,,,950.0,V,ok,7,2025-03-14 09:05:30,0,09:05:30,complete,demo.esd
//   14,ESD_CDM,value,at_or_above,,,,100.0,3.0,,ok,,,,,complete,demo.esd
//   14,ESD_CDM,,hour,9,,,,14.0,,ok,,,,,complete,demo.esd
//
// The status is the record's walk's (complete, cut_short, read_error,
// unknown_mode: a record of an unknown mode has its events row alone).
//
// The days a per-day table does not list (past the cap) are said after it:
// in the text a row "201 more days" with their events, in the CSV the rows
// more_days (how many) and more_days_events, in JSON "more_days" (and the
// same for the shifts of days).
//
// JSON: an array of one object per record, one a line (see the man page).
#pragma once

#include <string>
#include <string_view>

#include "export/statistics/record_statistics.hpp"

namespace korvan {
struct PlantSummary;
}

namespace korvan {

enum class StatisticsFormat { Text, Csv, Json };

inline constexpr std::string_view kStatisticsCsvHeader =
    "record,mode,quantity,statistic,hour,shift,date,threshold,value,unit,state,event,time,day,"
    "time_of_day,status,recording\r\n";

// Makes the text of one run: Begin, a Record per record in order, End.
class StatisticsWriter {
 public:
  explicit StatisticsWriter(StatisticsFormat format) : format_(format) {}

  std::string Begin() const;
  // recording: how the output names the record's recording (its path as given).
  std::string Record(std::string_view recording, const RecordStatistics& stats);
  // After the records: the summary per recording, their ranking and the totals.
  std::string Summary(const PlantSummary& summary);
  std::string End() const;

 private:
  StatisticsFormat format_;
  bool first_ = true;
};

// The record's statistics as each format writes them.
void AppendStatisticsText(std::string& out, std::string_view recording,
                          const RecordStatistics& stats);
void AppendStatisticsCsv(std::string& out, std::string_view recording,
                         const RecordStatistics& stats);
void AppendStatisticsJson(std::string& out, std::string_view recording,
                          const RecordStatistics& stats);

// A value as people read it, with the record's unit: in the mode's notation
// ("950 V", "0.250 V/m", "1.061e-03 W/m²"; a mean or percentile between whole
// volts with one decimal), an overflow as above its limit (">20.000 V/m"),
// "inf V", and "-" for no value; without the unit where a table's title has it.
std::string ValueText(const ColumnValue& value, const RecordStatistics& stats,
                      bool withUnit = true);

// The same in a notation and unit of one's choice (no unit where it is empty).
std::string ValueTextIn(const ColumnValue& value, Notation notation, std::string_view unit);

// When an event happened, as people read it: "2025-03-14 09:05:07", or without
// a calendar date the time of day and the days after the first ("+1d 06:30:00");
// "-" for no time.
std::string MomentText(const EventMoment& moment, const RecordStatistics& stats);

// A span of seconds: "00:01:33", "1 d 00:00:02".
std::string SpanText(std::int64_t seconds);

// "2025-03-14".
std::string DateText(std::chrono::sys_days day);

}  // namespace korvan
