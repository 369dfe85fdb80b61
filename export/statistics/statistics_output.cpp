#include "export/statistics/statistics_output.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

#include "export/statistics/plant_summary.hpp"
#include "export/statistics/value_statistics.hpp"
#include "export/text/json.hpp"
#include "export/text/tidy_text.hpp"
#include "recording/display_text.hpp"

namespace korvan {

namespace {

namespace chr = std::chrono;
using State = ColumnValue::State;

// By ColumnValue::State: Number, Overflow, Infinite, None; as the tidy CSV says them.
constexpr std::array<std::string_view, 4> kStateWords{"ok", "overflow", "infinite", "none"};

std::string_view StateWord(State state) {
  return kStateWords[static_cast<std::size_t>(state)];
}

std::string_view StatusWord(ExportStatus status) {
  switch (status) {
    case ExportStatus::Complete:
      return "complete";
    case ExportStatus::Stopped:
      return "stopped";
    case ExportStatus::ReadError:
      return "read_error";
    case ExportStatus::CutShort:
      return "cut_short";
    case ExportStatus::WriteError:
      return "write_error";
    case ExportStatus::UnknownMode:
      return "unknown_mode";
  }
  return "read_error";
}

// A threshold against the range, as the CSV's state and JSON say it.
std::string_view AgainstWord(AgainstRange against) {
  switch (against) {
    case AgainstRange::Within:
      return "ok";
    case AgainstRange::AtOrAboveTop:
      return "at_or_above_top";
    case AgainstRange::AtOrBelowFloor:
      return "at_or_below_floor";
  }
  return "ok";
}

std::string Fixed(double value, int decimals) {
  std::array<char, 400> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                 std::chars_format::fixed, decimals)
                       .ptr;
  return {digits.data(), end};
}

std::string Exponent(double value) {
  std::array<char, 32> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                 std::chars_format::scientific, 3)
                       .ptr;
  return {digits.data(), end};
}

// A number as the tidy CSV writes one (AppendTidyNumber).
std::string FloatField(double value) {
  std::string text;
  AppendTidyNumber(text, value);
  return text;
}

std::string TwoDigits(std::int64_t v) {
  return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

std::string TimeOfDayText(std::int64_t seconds) {
  const std::int64_t s = seconds % kSecondsPerDay;
  return TwoDigits(s / 3600) + ":" + TwoDigits(s / 60 % 60) + ":" + TwoDigits(s % 60);
}

// The calendar day of a moment, where the record has a date and the day is one
// a four-digit year holds.
std::optional<chr::sys_days> CalendarDay(const RecordStatistics& stats, std::int64_t day) {
  const auto date = stats.Day(day);
  constexpr chr::sys_days kLastDay = chr::year(9999) / chr::December / 31;
  constexpr chr::sys_days kFirstDay = chr::year(1) / chr::January / 1;
  if (!date || *date > kLastDay || *date < kFirstDay) return std::nullopt;
  return date;
}

std::string ShiftTime(std::int32_t start) {
  return ShiftName(start) + ":00";
}

// Code points, for the width of a column.
std::size_t Width(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Columns aligned: the first to the left, the others to the right.
class TextTable {
 public:
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  void AppendTo(std::string& out) const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
      widths.resize(std::max(widths.size(), row.size()), 0);
      for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
    }
    for (const auto& row : rows_) {
      std::string line = "  ";
      for (std::size_t c = 0; c < row.size(); ++c) {
        const std::string pad(widths[c] - Width(row[c]), ' ');
        if (c == 0) {
          line += row[c] + pad;
        } else {
          line += "  " + pad + row[c];
        }
      }
      while (line.ends_with(' ')) line.pop_back();
      out += line + "\n";
    }
  }

 private:
  std::vector<std::vector<std::string>> rows_;
};

std::string Count(std::uint64_t n) {
  return std::to_string(n);
}

// The column titles of a time table: its bin, the events, and per value column
// and threshold "value ≥100 V".
std::vector<std::string> BinTitles(std::string first, const RecordStatistics& stats) {
  std::vector<std::string> titles{std::move(first), "events"};
  for (const ColumnStatistics& column : stats.columns) {
    for (const Threshold& t : stats.applied) {
      titles.push_back(std::string(column.quantity) + " \xE2\x89\xA5" + t.Text());
    }
  }
  return titles;
}

// The row of the days a table does not list: "999 more days".
std::string MoreDaysText(std::uint64_t days) {
  return std::to_string(days) + (days == 1 ? " more day" : " more days");
}

std::vector<std::string> BinRow(std::string first, const EventCounts& counts) {
  std::vector<std::string> row{std::move(first), Count(counts.events)};
  for (const std::uint64_t n : counts.atOrAbove) row.push_back(Count(n));
  return row;
}

}  // namespace

std::string DateText(chr::sys_days day) {
  const chr::year_month_day ymd(day);
  const int year = static_cast<int>(ymd.year());
  return TwoDigits(year / 100) + TwoDigits(year % 100) + "-" +
         TwoDigits(static_cast<unsigned>(ymd.month())) + "-" +
         TwoDigits(static_cast<unsigned>(ymd.day()));
}

std::string ValueText(const ColumnValue& value, const RecordStatistics& stats, bool withUnit) {
  return ValueTextIn(value, stats.notation, withUnit ? stats.unit : std::string_view());
}

std::string ValueTextIn(const ColumnValue& value, Notation notation, std::string_view unitName) {
  const std::string unit = unitName.empty() ? "" : " " + std::string(unitName);
  const auto number = [&](double v) {
    // A value of 16 digits or more before the point reads as a row of digits
    // that no table holds whole: said with its exponent, as the workbook's
    // number formats switch at the same size.
    constexpr double kExponentFrom = 1e15;
    if (notation != Notation::Exponent && std::fabs(v) >= kExponentFrom) return Exponent(v);
    switch (notation) {
      case Notation::Integer:
        return v == std::trunc(v) ? Fixed(v, 0) : Fixed(v, 1);
      case Notation::Fixed:
        return Fixed(v, 3);
      case Notation::Exponent:
        return Exponent(v);
    }
    return ShortestText(v);
  };
  switch (value.state) {
    case State::Number:
      return number(value.value) + unit;
    case State::Overflow:
      return ">" + number(value.value) + unit;
    case State::Infinite:
      return (std::isnan(value.value) ? "nan" : value.value < 0 ? "-inf" : "inf") + unit;
    case State::None:
      break;
  }
  return "-";
}

std::string MomentText(const EventMoment& moment, const RecordStatistics& stats) {
  if (moment.event == 0 || !moment.time.valid) return "-";
  const std::int64_t day = moment.time.seconds / kSecondsPerDay;
  const std::string time = TimeOfDayText(moment.time.seconds);
  if (stats.date) {
    if (const auto date = CalendarDay(stats, day)) return DateText(*date) + " " + time;
  }
  return day == 0 ? time : "+" + std::to_string(day) + "d " + time;
}

std::string SpanText(std::int64_t seconds) {
  const std::int64_t days = seconds / kSecondsPerDay;
  const std::string time = TimeOfDayText(seconds);
  return days == 0 ? time : std::to_string(days) + " d " + time;
}

namespace {

// The values at the range's limits, and each threshold at or beyond one, said
// in words: a count there is no plain count of values above a number.
void AppendSaturationText(std::string& out, const RecordStatistics& s) {
  for (const ColumnStatistics& c : s.columns) {
    const std::string who = s.columns.size() > 1 ? std::string(c.quantity) + ": " : "";
    const bool overflowLimit = s.limit.has_value();
    if (c.top && c.atTop > 0) {
      out += "  " + who + Count(c.atTop) + (c.atTop == 1 ? " event" : " events") +
             (overflowLimit ? " above the range's limit (" : " at or above the range's top (") +
             ValueText({State::Number, *c.top}, s) + ")\n";
    }
    if (c.floor && c.atFloor > 0) {
      out += "  " + who + Count(c.atFloor) + (c.atFloor == 1 ? " event" : " events") +
             " at or below the range's floor (" + ValueText({State::Number, *c.floor}, s) + ")\n";
    }
    for (const Threshold& t : s.applied) {
      const std::string limitText = ValueText(
          {State::Number, Against(c, t.value) == AgainstRange::AtOrBelowFloor ? c.floor.value_or(0)
                                                                              : c.top.value_or(0)},
          s);
      switch (Against(c, t.value)) {
        case AgainstRange::Within:
          break;
        case AgainstRange::AtOrAboveTop:
          out += "  " + who + t.Text() + (t.value > *c.top ? " is above" : " is at") +
                 (overflowLimit ? " the range's limit (" : " the range's top (") + limitText +
                 "): " + Count(c.atTop) + (c.atTop == 1 ? " event" : " events") +
                 (overflowLimit ? " overflowed above it" : " saturated at the top") + "\n";
          break;
        case AgainstRange::AtOrBelowFloor:
          if (c.atFloor == 0) break;  // no value stands for less than it reads
          out += "  " + who + t.Text() + (t.value < *c.floor ? " is below" : " is at") +
                 " the range's floor (" + limitText + "): " + Count(c.atFloor) +
                 (c.atFloor == 1 ? " event" : " events") + " at the floor counted\n";
          break;
      }
    }
  }
}

}  // namespace

void AppendStatisticsText(std::string& out, std::string_view recording, const RecordStatistics& s) {
  out += PrintableUtf8(recording);
  out += ": record " + std::to_string(s.listed.listNumber) + ", " + s.modeName;
  if (!s.knownMode()) {
    out += ": unknown sensor mode, no values\n";
    return;
  }
  out += ", " + Count(s.events) + (s.events == 1 ? " event" : " events");
  if (s.first.event != 0) {
    out += " from " + MomentText(s.first, s) + " to " + MomentText(s.last, s) + " (" +
           SpanText(*s.span()) + ")";
  }
  if (s.untimed > 0) out += ", " + Count(s.untimed) + " without a time of day";
  out += "\n";

  TextTable values;
  std::vector<std::string> valueTitles{"quantity"};
  for (const ValueStatistic& statistic : kValueStatistics) {
    valueTitles.emplace_back(statistic.label);
    if (statistic.eventColumns) valueTitles.push_back(std::string(statistic.label) + " at");
  }
  for (const std::uint32_t p : s.percentiles) valueTitles.push_back(PercentileName(p));
  values.Add(std::move(valueTitles));
  for (const ColumnStatistics& c : s.columns) {
    std::vector<std::string> row{std::string(c.quantity)};
    for (const ValueStatistic& statistic : kValueStatistics) {
      if (statistic.count != nullptr) {
        row.push_back(Count(statistic.count(c)));
        continue;
      }
      const ValueAt at = statistic.value(c);
      row.push_back(ValueText(at.value, s));
      if (statistic.eventColumns) {
        row.push_back(at.at.event == 0
                          ? "-"
                          : "#" + std::to_string(at.at.event) + " " + MomentText(at.at, s));
      }
    }
    for (const ColumnValue& v : c.percentiles) row.push_back(ValueText(v, s));
    values.Add(std::move(row));
  }
  values.AppendTo(out);
  if (s.events > 1 && s.first.event != 0) {
    const DataCapture& c = s.capture;
    out += "  spacing " + SpanText(c.medianSpacing) + " (median); " + Count(c.gaps) +
           (c.gaps == 1 ? " gap" : " gaps") + " longer than " + SpanText(c.gapFrom);
    if (c.gaps > 0) out += ", " + SpanText(c.gapSeconds) + " in all";
    out += "\n";
  }

  if (!s.applied.empty()) {
    TextTable above;
    std::vector<std::string> titles{"at or above"};
    for (const Threshold& t : s.applied) titles.push_back(t.Text());
    above.Add(std::move(titles));
    for (const ColumnStatistics& c : s.columns) {
      std::vector<std::string> row{std::string(c.quantity)};
      for (const std::uint64_t n : c.atOrAbove) row.push_back(Count(n));
      above.Add(std::move(row));
    }
    above.AppendTo(out);
  }
  AppendSaturationText(out, s);

  TextTable hours;
  hours.Add(BinTitles("hour", s));
  for (std::size_t h = 0; h < s.hours.size(); ++h) {
    if (s.hours[h].events > 0) hours.Add(BinRow(TwoDigits(static_cast<int>(h)) + "h", s.hours[h]));
  }
  hours.AppendTo(out);
  TextTable shifts;
  shifts.Add(BinTitles("shift", s));
  for (std::size_t i = 0; i < s.shiftTotals.size(); ++i) {
    shifts.Add(BinRow(ShiftName(s.shifts[i]), s.shiftTotals[i]));
  }
  shifts.AppendTo(out);
  if (s.date) {
    TextTable days;
    days.Add(BinTitles("day", s));
    for (const DayCounts& d : s.days) {
      const auto date = CalendarDay(s, d.day);
      days.Add(BinRow(date ? DateText(*date) : "+" + std::to_string(d.day) + "d", d.counts));
    }
    if (s.moreDays.days > 0) days.Add(BinRow(MoreDaysText(s.moreDays.days), s.moreDays.counts));
    days.AppendTo(out);
  }
  for (const Threshold& t : s.notApplied) {
    out += "  threshold " + t.Text() + " not applied: the values are in " + s.unit + "\n";
  }
}

namespace {

// One row of the statistics CSV, beyond the record's own fields.
struct CsvRow {
  explicit CsvRow(std::string_view q = {}, std::string_view s = {}) : quantity(q), statistic(s) {}
  std::string_view quantity;
  std::string_view statistic;
  std::string hour;
  std::string shift;
  std::string date;
  std::string threshold;
  std::string value;
  std::string unit;
  std::string state;
  std::string event;
  std::string time;
  std::string day;
  std::string timeOfDay;
};

class CsvRows {
 public:
  CsvRows(std::string& out, std::string_view recording, const RecordStatistics& s)
      : out_(out), s_(s) {
    AppendCsvField(head_, std::to_string(s.listed.listNumber));
    head_ += ',';
    AppendCsvField(head_, s.modeName);
    head_ += ',';
    AppendCsvField(tail_, StatusWord(s.result.status));
    tail_ += ',';
    AppendCsvField(tail_, PrintableUtf8(recording));
  }

  void Add(const CsvRow& r) {
    out_ += head_;
    for (const std::string_view field :
         {r.quantity, r.statistic, std::string_view(r.hour), std::string_view(r.shift),
          std::string_view(r.date), std::string_view(r.threshold), std::string_view(r.value),
          std::string_view(r.unit), std::string_view(r.state), std::string_view(r.event),
          std::string_view(r.time), std::string_view(r.day), std::string_view(r.timeOfDay)}) {
      AppendCsvField(out_, field);
      out_ += ',';
    }
    out_ += tail_;
    out_ += "\r\n";
  }

  // The value fields of a value: the number (the limit for an overflow, none
  // for an infinite one), the record's unit and the state.
  void SetValue(CsvRow& r, const ColumnValue& v) const {
    const bool number = v.state == State::Number || v.state == State::Overflow;
    r.value = number ? FloatField(v.value) : "";
    r.unit = s_.unit;
    r.state = StateWord(v.state);
  }

  // The event fields of a moment.
  void SetMoment(CsvRow& r, const EventMoment& m) const {
    if (m.event == 0) return;
    r.event = std::to_string(m.event);
    if (!m.time.valid) return;
    const std::int64_t day = m.time.seconds / kSecondsPerDay;
    if (const auto date = CalendarDay(s_, day)) {
      r.time = DateText(*date) + " " + TimeOfDayText(m.time.seconds);
    }
    r.day = std::to_string(day);
    r.timeOfDay = TimeOfDayText(m.time.seconds);
  }

  static CsvRow Count(std::string_view quantity, std::string_view statistic, std::uint64_t n) {
    CsvRow r(quantity, statistic);
    r.value = FloatField(static_cast<double>(n));
    r.state = "ok";
    return r;
  }

  // The rows of a stretch of time: its events, then per value column and
  // threshold those at or above it.
  void AddBin(std::string_view statistic, const CsvRow& where, const EventCounts& counts) {
    CsvRow r = Count("", statistic, counts.events);
    r.hour = where.hour;
    r.shift = where.shift;
    r.date = where.date;
    Add(r);
    for (std::size_t c = 0; c < s_.columns.size(); ++c) {
      for (std::size_t t = 0; t < s_.applied.size(); ++t) {
        CsvRow above =
            Count(s_.columns[c].quantity, statistic, counts.atOrAbove[c * s_.applied.size() + t]);
        above.hour = where.hour;
        above.shift = where.shift;
        above.date = where.date;
        above.threshold = FloatField(s_.applied[t].value);
        above.unit = s_.unit;
        Add(above);
      }
    }
  }

 private:
  std::string& out_;
  const RecordStatistics& s_;
  std::string head_;  // "record,mode,"
  std::string tail_;  // the recording
};

}  // namespace

void AppendStatisticsCsv(std::string& out, std::string_view recording, const RecordStatistics& s) {
  CsvRows rows(out, recording, s);
  if (!s.knownMode()) {
    // No values: the record said, with its events (none) and its status.
    rows.Add(CsvRows::Count("", "events", s.events));
    return;
  }
  rows.Add(CsvRows::Count("", "events", s.events));
  rows.Add(CsvRows::Count("", "untimed", s.untimed));
  for (const auto& [statistic, moment] :
       {std::pair<std::string_view, const EventMoment*>{"first", &s.first}, {"last", &s.last}}) {
    CsvRow r("", statistic);
    rows.SetMoment(r, *moment);
    rows.Add(r);
  }
  CsvRow span("", "span");
  span.unit = "s";
  if (const auto seconds = s.span()) {
    span.value = FloatField(static_cast<double>(*seconds));
    span.state = "ok";
  } else {
    span.state = "none";
  }
  rows.Add(span);
  // The data capture: the median spacing, and the gaps longer than the usual
  // spacing's limit (in the threshold field), how many and how long in all.
  if (s.first.event != 0 && s.events > 1) {
    CsvRow median("", "median_spacing");
    median.value = FloatField(static_cast<double>(s.capture.medianSpacing));
    median.unit = "s";
    median.state = "ok";
    rows.Add(median);
    CsvRow gaps = CsvRows::Count("", "gaps", s.capture.gaps);
    gaps.threshold = FloatField(static_cast<double>(s.capture.gapFrom));
    gaps.unit = "s";
    rows.Add(gaps);
    CsvRow gapTime("", "gap_time");
    gapTime.value = FloatField(static_cast<double>(s.capture.gapSeconds));
    gapTime.threshold = gaps.threshold;
    gapTime.unit = "s";
    gapTime.state = "ok";
    rows.Add(gapTime);
  }

  for (const ColumnStatistics& c : s.columns) {
    for (const ValueStatistic& statistic : kValueStatistics) {
      if (statistic.count != nullptr) {
        rows.Add(CsvRows::Count(c.quantity, statistic.key, statistic.count(c)));
        continue;
      }
      const ValueAt at = statistic.value(c);
      CsvRow r(c.quantity, statistic.key);
      rows.SetValue(r, at.value);
      if (statistic.withEvent) rows.SetMoment(r, at.at);
      rows.Add(r);
    }
    for (std::size_t p = 0; p < c.percentiles.size(); ++p) {
      const std::string name = PercentileName(s.percentiles[p]);
      CsvRow r(c.quantity, name);
      rows.SetValue(r, c.percentiles[p]);
      rows.Add(r);
    }
    // The range's limits: the limit in the threshold field, the values at it counted.
    for (const auto& [statistic, limit, n] :
         {std::tuple<std::string_view, std::optional<double>, std::uint64_t>{"at_top", c.top,
                                                                             c.atTop},
          {"at_floor", c.floor, c.atFloor}}) {
      if (!limit) continue;
      CsvRow r = CsvRows::Count(c.quantity, statistic, n);
      r.threshold = FloatField(*limit);
      r.unit = s.unit;
      rows.Add(r);
    }
    for (std::size_t t = 0; t < s.applied.size(); ++t) {
      CsvRow r = CsvRows::Count(c.quantity, "at_or_above", c.atOrAbove[t]);
      r.threshold = FloatField(s.applied[t].value);
      r.unit = s.unit;
      r.state = AgainstWord(Against(c, s.applied[t].value));
      rows.Add(r);
    }
    // A threshold in another unit: said, with its own unit and no count.
    for (const Threshold& t : s.notApplied) {
      CsvRow r(c.quantity, "at_or_above");
      r.threshold = FloatField(t.value);
      r.unit = t.unit;
      r.state = "not_applied";
      rows.Add(r);
    }
  }

  for (std::size_t h = 0; h < s.hours.size(); ++h) {
    CsvRow where;
    where.hour = std::to_string(h);
    rows.AddBin("hour", where, s.hours[h]);
  }
  for (std::size_t i = 0; i < s.shiftTotals.size(); ++i) {
    CsvRow where;
    where.shift = ShiftTime(s.shifts[i]);
    rows.AddBin("shift", where, s.shiftTotals[i]);
  }
  for (const DayCounts& d : s.days) {
    CsvRow where;
    if (const auto date = CalendarDay(s, d.day)) where.date = DateText(*date);
    rows.AddBin("day", where, d.counts);
  }
  for (const ShiftCounts& d : s.shiftDays) {
    CsvRow where;
    if (const auto date = CalendarDay(s, d.day)) where.date = DateText(*date);
    where.shift = ShiftTime(s.shifts[d.shift]);
    rows.AddBin("shift_day", where, d.counts);
  }
  // The days after those listed: how many, then their events together.
  struct More {
    std::string_view count;
    std::string_view events;
    const MoreDays& days;
  };
  for (const More& more : {More{"more_days", "more_days_events", s.moreDays},
                           More{"more_shift_days", "more_shift_days_events", s.moreShiftDays}}) {
    if (more.days.days == 0) continue;
    rows.Add(CsvRows::Count("", more.count, more.days.days));
    rows.AddBin(more.events, CsvRow(), more.days.counts);
  }
}

namespace {

void MomentJson(Json& j, const EventMoment& m, const RecordStatistics& s) {
  j.Key("event");
  if (m.event == 0) {
    j.Null();
  } else {
    j.Integer(m.event);
  }
  const bool timed = m.event != 0 && m.time.valid;
  const std::int64_t day = m.time.seconds / kSecondsPerDay;
  const auto date = timed ? CalendarDay(s, day) : std::nullopt;
  j.Key("time");
  if (date) {
    j.String(DateText(*date) + "T" + TimeOfDayText(m.time.seconds));
  } else {
    j.Null();
  }
  j.Key("day");
  if (timed) {
    j.SignedInteger(day);
  } else {
    j.Null();
  }
  j.Key("time_of_day");
  if (timed) {
    j.String(TimeOfDayText(m.time.seconds));
  } else {
    j.Null();
  }
}

void ValueJson(Json& j, const ColumnValue& v) {
  j.Key("value");
  if (v.state == State::Number || v.state == State::Overflow) {
    j.Number(v.value);
  } else {
    j.Null();
  }
  j.Key("state").String(StateWord(v.state));
}

void CountsJson(Json& j, const EventCounts& counts, const RecordStatistics& s) {
  j.Key("events").Integer(counts.events);
  j.Key("at_or_above").Open('{');
  for (std::size_t c = 0; c < s.columns.size(); ++c) {
    j.Key(s.columns[c].quantity).Open('[');
    for (std::size_t t = 0; t < s.applied.size(); ++t) {
      j.Integer(counts.atOrAbove[c * s.applied.size() + t]);
    }
    j.Close(']');
  }
  j.Close('}');
}

// The days after those a table lists, where there are any: how many and
// their events together.
void MoreDaysJson(Json& j, std::string_view key, const MoreDays& more, const RecordStatistics& s) {
  if (more.days == 0) return;
  j.Key(key).Open('{').Key("days").Integer(more.days);
  CountsJson(j, more.counts, s);
  j.Close('}');
}

void ThresholdsJson(Json& j, const std::vector<Threshold>& thresholds) {
  j.Open('[');
  for (const Threshold& t : thresholds) {
    j.Open('{').Key("value").Number(t.value).Key("unit").String(t.unit).Close('}');
  }
  j.Close(']');
}

}  // namespace

void AppendStatisticsJson(std::string& out, std::string_view recording, const RecordStatistics& s) {
  Json j(out);
  j.Open('{');
  j.Key("recording").String(PrintableUtf8(recording));
  j.Key("record").Integer(static_cast<std::uint64_t>(s.listed.listNumber));
  j.Key("mode").String(s.modeName);
  j.Key("unit").String(s.unit);
  j.Key("summary").String(s.summary);
  j.Key("status").String(StatusWord(s.result.status));
  j.Key("date");
  if (s.date) {
    j.String(DateText(chr::sys_days(*s.date)));
  } else {
    j.Null();
  }
  j.Key("events").Integer(s.events);
  j.Key("untimed").Integer(s.untimed);
  j.Key("first").Open('{');
  MomentJson(j, s.first, s);
  j.Close('}');
  j.Key("last").Open('{');
  MomentJson(j, s.last, s);
  j.Close('}');
  j.Key("span_seconds");
  if (const auto span = s.span()) {
    j.SignedInteger(*span);
  } else {
    j.Null();
  }
  j.Key("capture");
  if (s.first.event != 0 && s.events > 1) {
    j.Open('{');
    j.Key("median_spacing_seconds").SignedInteger(s.capture.medianSpacing);
    j.Key("gap_from_seconds").SignedInteger(s.capture.gapFrom);
    j.Key("gaps").Integer(s.capture.gaps);
    j.Key("gap_seconds").SignedInteger(s.capture.gapSeconds);
    j.Close('}');
  } else {
    j.Null();
  }
  j.Key("thresholds");
  ThresholdsJson(j, s.applied);
  j.Key("thresholds_not_applied");
  ThresholdsJson(j, s.notApplied);

  j.Key("quantities").Open('[');
  for (const ColumnStatistics& c : s.columns) {
    j.Open('{');
    j.Key("quantity").String(c.quantity);
    for (const ValueStatistic& statistic : kValueStatistics) {
      if (statistic.count != nullptr) {
        j.Key(statistic.key).Integer(statistic.count(c));
        continue;
      }
      const ValueAt at = statistic.value(c);
      j.Key(statistic.key).Open('{');
      ValueJson(j, at.value);
      if (statistic.withEvent) MomentJson(j, at.at, s);
      j.Close('}');
    }
    for (std::size_t p = 0; p < c.percentiles.size(); ++p) {
      j.Key(PercentileName(s.percentiles[p])).Open('{');
      ValueJson(j, c.percentiles[p]);
      j.Close('}');
    }
    j.Key("at_or_above").Open('[');
    for (const std::uint64_t n : c.atOrAbove) j.Integer(n);
    j.Close(']');
    j.Key("against_range").Open('[');
    for (const Threshold& t : s.applied) j.String(AgainstWord(Against(c, t.value)));
    j.Close(']');
    for (const auto& [key, limit] :
         {std::pair<std::string_view, std::optional<double>>{"range_top", c.top},
          {"range_floor", c.floor}}) {
      j.Key(key);
      if (limit) {
        j.Number(*limit);
      } else {
        j.Null();
      }
    }
    j.Key("at_top").Integer(c.atTop);
    j.Key("at_floor").Integer(c.atFloor);
    j.Close('}');
  }
  j.Close(']');

  j.Key("hours").Open('[');
  for (std::size_t h = 0; h < s.hours.size(); ++h) {
    if (!s.knownMode()) break;
    j.Open('{').Key("hour").Integer(h);
    CountsJson(j, s.hours[h], s);
    j.Close('}');
  }
  j.Close(']');
  j.Key("shifts").Open('[');
  for (std::size_t i = 0; i < s.shiftTotals.size(); ++i) {
    j.Open('{').Key("start").String(ShiftName(s.shifts[i]));
    CountsJson(j, s.shiftTotals[i], s);
    j.Close('}');
  }
  j.Close(']');
  j.Key("days").Open('[');
  for (const DayCounts& d : s.days) {
    const auto date = CalendarDay(s, d.day);
    j.Open('{').Key("date");
    if (date) {
      j.String(DateText(*date));
    } else {
      j.Null();
    }
    CountsJson(j, d.counts, s);
    j.Close('}');
  }
  j.Close(']');
  MoreDaysJson(j, "more_days", s.moreDays, s);
  j.Key("shift_days").Open('[');
  for (const ShiftCounts& d : s.shiftDays) {
    const auto date = CalendarDay(s, d.day);
    j.Open('{').Key("date");
    if (date) {
      j.String(DateText(*date));
    } else {
      j.Null();
    }
    j.Key("start").String(ShiftName(s.shifts[d.shift]));
    CountsJson(j, d.counts, s);
    j.Close('}');
  }
  j.Close(']');
  MoreDaysJson(j, "more_shift_days", s.moreShiftDays, s);
  j.Key("largest").Open('[');
  for (const ValueAt& v : s.largest) {
    j.Open('{');
    ValueJson(j, v.value);
    MomentJson(j, v.at, s);
    j.Close('}');
  }
  j.Close(']');
  j.Close('}');
}

std::string StatisticsWriter::Begin() const {
  switch (format_) {
    case StatisticsFormat::Text:
      return {};
    case StatisticsFormat::Csv:
      return std::string(kStatisticsCsvHeader);
    case StatisticsFormat::Json:
      return "[";
  }
  return {};
}

std::string StatisticsWriter::Record(std::string_view recording, const RecordStatistics& stats) {
  std::string out;
  switch (format_) {
    case StatisticsFormat::Text:
      if (!first_) out += "\n";
      AppendStatisticsText(out, recording, stats);
      break;
    case StatisticsFormat::Csv:
      AppendStatisticsCsv(out, recording, stats);
      break;
    case StatisticsFormat::Json:
      out += first_ ? "\n" : ",\n";
      AppendStatisticsJson(out, recording, stats);
      break;
  }
  first_ = false;
  return out;
}

namespace {

// A date and time of the summary: "2025-03-14 09:05:07" (in JSON with a "T"
// between them; the CSV keeps the space, as the tidy CSV does).
std::string WhenText(std::optional<chr::sys_seconds> when, std::string_view between = " ") {
  if (!when) return "-";
  const auto day = chr::floor<chr::days>(*when);
  return DateText(day) + std::string(between) + TimeOfDayText((*when - day).count());
}

std::string RateText(const RecordingSummary& r) {
  const auto rate = r.EventsPerHour();
  return rate ? Fixed(*rate, 1) : "-";
}

std::string NameOf(const RecordingSummary& r) {
  return r.recording.empty() ? "total" : PrintableUtf8(r.recording);
}

std::string LargestText(const SummaryValue& v) {
  return ValueTextIn(v.value, v.notation, v.unit);
}

// Where a largest value was: "record 14, #6 2025-03-14 09:06:12".
std::string LargestAtText(const SummaryValue& v) {
  std::string text = "record " + std::to_string(v.record) + ", #" + std::to_string(v.at.event);
  if (v.when) {
    text += " " + WhenText(v.when);
  } else if (v.at.time.valid) {
    const std::int64_t day = v.at.time.seconds / kSecondsPerDay;
    text += day == 0 ? " " : " +" + std::to_string(day) + "d ";
    text += TimeOfDayText(v.at.time.seconds);
  }
  return text;
}

// "06:00 on a.esd (12)": the shift, its recording and what ranked it.
std::string WorstShiftText(const PlantSummary& p, const PlantShift& s) {
  return ShiftName(p.shifts[s.shift]) + " on " + NameOf(p.recordings[s.recording]) + " (" +
         Count(p.thresholds.empty() ? s.events : s.atOrAboveFirst) + ")";
}

void AppendPlantSummaryText(std::string& out, const PlantSummary& p) {
  out += "Summary of " + std::to_string(p.recordings.size()) +
         (p.recordings.size() == 1 ? " recording\n" : " recordings\n");
  TextTable table;
  std::vector<std::string> titles{"recording", "records", "events",   "first",   "last",
                                  "monitored", "gaps",    "gap time", "events/h"};
  for (const Threshold& t : p.thresholds) titles.push_back("\xE2\x89\xA5" + t.Text());
  table.Add(std::move(titles));
  const auto row = [&](const RecordingSummary& r) {
    if (!r.failure.empty()) {
      table.Add({NameOf(r), "not read"});
      return;
    }
    std::vector<std::string> cells{
        NameOf(r),         Count(r.records),       Count(r.events),
        WhenText(r.first), WhenText(r.last),       SpanText(r.monitoredSeconds),
        Count(r.gaps),     SpanText(r.gapSeconds), RateText(r)};
    for (const std::uint64_t n : r.atOrAbove) cells.push_back(Count(n));
    table.Add(std::move(cells));
  };
  for (const RecordingSummary& r : p.recordings) row(r);
  row(p.total);
  table.AppendTo(out);

  TextTable largest;
  largest.Add({"largest", "value", "at"});
  for (const RecordingSummary& r : p.recordings) {
    for (const SummaryValue& v : r.largest)
      largest.Add({NameOf(r), LargestText(v), LargestAtText(v)});
  }
  for (const SummaryValue& v : p.total.largest) {
    largest.Add({"total", LargestText(v), PrintableUtf8(v.recording) + " " + LargestAtText(v)});
  }
  largest.AppendTo(out);

  out += p.thresholds.empty()
             ? "Ranking by events:\n"
             : "Ranking by events at or above " + p.thresholds.front().Text() + ":\n";
  TextTable ranking;
  for (std::size_t place = 0; place < p.ranking.size(); ++place) {
    const RecordingSummary& r = p.recordings[p.ranking[place]];
    ranking.Add({std::to_string(place + 1) + ".", NameOf(r),
                 Count(r.atOrAbove.empty() ? r.events : r.atOrAbove.front())});
  }
  ranking.AppendTo(out);

  if (!p.days.empty()) {
    out += "Per day:\n";
    TextTable days;
    std::vector<std::string> dayTitles{"day", "events"};
    for (const Threshold& t : p.thresholds) dayTitles.push_back("\xE2\x89\xA5" + t.Text());
    dayTitles.emplace_back("worst shift");
    days.Add(std::move(dayTitles));
    for (const PlantDay& d : p.days) {
      std::vector<std::string> cells{DateText(d.date), Count(d.events)};
      for (const std::uint64_t n : d.atOrAbove) cells.push_back(Count(n));
      cells.push_back(d.worst ? WorstShiftText(p, *d.worst) : "-");
      days.Add(std::move(cells));
    }
    if (p.moreDays > 0) days.Add({MoreDaysText(p.moreDays), Count(p.moreDaysEvents)});
    days.AppendTo(out);

    out += "Per shift of each day:\n";
    TextTable shifts;
    std::vector<std::string> shiftTitles{"day", "shift", "events"};
    for (const Threshold& t : p.thresholds) shiftTitles.push_back("\xE2\x89\xA5" + t.Text());
    shiftTitles.emplace_back("most");
    shifts.Add(std::move(shiftTitles));
    for (const PlantDay& d : p.days) {
      for (const PlantDayShift& s : d.shifts) {
        std::vector<std::string> cells{DateText(d.date), ShiftName(p.shifts[s.shift]),
                                       Count(s.events)};
        for (const std::uint64_t n : s.atOrAbove) cells.push_back(Count(n));
        cells.push_back(s.most ? NameOf(p.recordings[*s.most]) : "-");
        shifts.Add(std::move(cells));
      }
    }
    if (p.moreDays > 0) shifts.Add({MoreDaysText(p.moreDays)});
    shifts.AppendTo(out);
  }
  out += "Settings of the monitors:\n";
  for (const RecordingSummary& r : p.recordings) {
    if (!r.failure.empty()) {
      out += "  " + NameOf(r) + ": not read: " + r.failure + "\n";
      continue;
    }
    for (const std::string& line : r.settings) out += "  " + NameOf(r) + ": " + line + "\n";
  }
}

// The summary's CSV rows: per recording (by its path in the recording field)
// and for the totals (the recording field empty), each a statistic of its own.
void AppendPlantSummaryCsv(std::string& out, const PlantSummary& p) {
  const auto add = [&out](std::string_view record, std::string_view statistic,
                          std::string_view threshold, std::string_view value, std::string_view unit,
                          std::string_view state, std::string_view event, std::string_view time,
                          std::string_view recording) {
    AppendCsvField(out, record);
    out += ",,,";  // mode, quantity
    AppendCsvField(out, statistic);
    out += ",,,,";  // hour, shift, date
    for (const std::string_view field : {threshold, value, unit, state, event, time}) {
      AppendCsvField(out, field);
      out += ',';
    }
    out += ",,,";  // day, time_of_day, status
    AppendCsvField(out, recording);
    out += "\r\n";
  };
  const auto count = [](std::uint64_t n) { return FloatField(static_cast<double>(n)); };
  const auto rows = [&](const RecordingSummary& r, std::string_view prefix,
                        std::optional<std::size_t> rank) {
    const std::string name = r.recording.empty() ? "" : PrintableUtf8(r.recording);
    const auto stat = [&](std::string_view what) {
      return std::string(prefix) + std::string(what);
    };
    if (!r.failure.empty()) {
      add("", stat("status"), "", "", "", "not_read", "", "", name);
      if (rank) add("", stat("rank"), "", count(*rank), "", "ok", "", "", name);
      return;
    }
    add("", stat("records"), "", count(r.records), "", "ok", "", "", name);
    add("", stat("incomplete"), "", count(r.incomplete), "", "ok", "", "", name);
    add("", stat("events"), "", count(r.events), "", "ok", "", "", name);
    add("", stat("first"), "", "", "", r.first ? "ok" : "none", "",
        r.first ? WhenText(r.first, " ") : "", name);
    add("", stat("last"), "", "", "", r.last ? "ok" : "none", "",
        r.last ? WhenText(r.last, " ") : "", name);
    add("", stat("monitored"), "", FloatField(static_cast<double>(r.monitoredSeconds)), "s", "ok",
        "", "", name);
    add("", stat("gaps"), "", count(r.gaps), "", "ok", "", "", name);
    add("", stat("gap_time"), "", FloatField(static_cast<double>(r.gapSeconds)), "s", "ok", "", "",
        name);
    const auto rate = r.EventsPerHour();
    add("", stat("event_rate"), "", rate ? FloatField(*rate) : "", "1/h", rate ? "ok" : "none", "",
        "", name);
    for (std::size_t t = 0; t < p.thresholds.size(); ++t) {
      add("", stat("at_or_above"), FloatField(p.thresholds[t].value), count(r.atOrAbove[t]),
          p.thresholds[t].unit, "ok", "", "", name);
    }
    for (const SummaryValue& v : r.largest) {
      add(std::to_string(v.record), stat("max"), "",
          v.value.state == State::Infinite ? "" : FloatField(v.value.value), v.unit,
          StateWord(v.value.state), std::to_string(v.at.event), v.when ? WhenText(v.when, " ") : "",
          name);
    }
    if (rank) add("", stat("rank"), "", count(*rank), "", "ok", "", "", name);
  };
  std::vector<std::size_t> rankOf(p.recordings.size(), 0);
  for (std::size_t place = 0; place < p.ranking.size(); ++place)
    rankOf[p.ranking[place]] = place + 1;
  for (std::size_t i = 0; i < p.recordings.size(); ++i)
    rows(p.recordings[i], "recording_", rankOf[i]);
  rows(p.total, "total_", std::nullopt);
  // Per day across the recordings (the date in the date field), its worst
  // shift with the shift and the recording it was on.
  const auto dayRow = [&out](std::string_view statistic, std::string_view shift,
                             std::string_view date, std::string_view threshold,
                             std::string_view value, std::string_view unit,
                             std::string_view recording) {
    out += ",,,";
    AppendCsvField(out, statistic);
    out += ",,";
    AppendCsvField(out, shift);
    out += ',';
    AppendCsvField(out, date);
    out += ',';
    AppendCsvField(out, threshold);
    out += ',';
    AppendCsvField(out, value);
    out += ',';
    AppendCsvField(out, unit);
    out += ",ok,,,,,,";
    AppendCsvField(out, recording);
    out += "\r\n";
  };
  for (const PlantDay& d : p.days) {
    const std::string date = DateText(d.date);
    dayRow("day_events", "", date, "", count(d.events), "", "");
    for (std::size_t t = 0; t < p.thresholds.size(); ++t) {
      dayRow("day_at_or_above", "", date, FloatField(p.thresholds[t].value), count(d.atOrAbove[t]),
             p.thresholds[t].unit, "");
    }
    if (d.worst) {
      const PlantShift& w = *d.worst;
      dayRow("day_worst_shift", ShiftTime(p.shifts[w.shift]), date, "",
             count(p.thresholds.empty() ? w.events : w.atOrAboveFirst), "",
             PrintableUtf8(p.recordings[w.recording].recording));
    }
    // Each shift of the day across the recordings, and the recording with the
    // most at or above the first threshold.
    for (const PlantDayShift& s : d.shifts) {
      const std::string shift = ShiftTime(p.shifts[s.shift]);
      dayRow("day_shift_events", shift, date, "", count(s.events), "", "");
      for (std::size_t t = 0; t < p.thresholds.size(); ++t) {
        dayRow("day_shift_at_or_above", shift, date, FloatField(p.thresholds[t].value),
               count(s.atOrAbove[t]), p.thresholds[t].unit, "");
      }
      if (s.most) {
        dayRow("day_shift_most", shift, date, FloatField(p.thresholds.front().value),
               count(s.atOrAbove.front()), p.thresholds.front().unit,
               PrintableUtf8(p.recordings[*s.most].recording));
      }
    }
  }
  if (p.moreDays > 0) {
    dayRow("more_days", "", "", "", count(p.moreDays), "", "");
    dayRow("more_days_events", "", "", "", count(p.moreDaysEvents), "", "");
  }
}

void SummaryJson(std::string& out, const PlantSummary& p, const RecordingSummary& r,
                 std::optional<std::size_t> rank) {
  Json j(out);
  j.Open('{');
  j.Key("kind").String(r.recording.empty() ? "total" : "recording");
  j.Key("recording");
  if (r.recording.empty()) {
    j.Null();
  } else {
    j.String(PrintableUtf8(r.recording));
  }
  j.Key("status").String(r.failure.empty() ? "read" : "not_read");
  if (!r.failure.empty()) j.Key("failure").String(r.failure);
  j.Key("settings").Open('[');
  for (const std::string& line : r.settings) j.String(line);
  j.Close(']');
  j.Key("modes").Open('[');
  for (const std::string& mode : r.modes) j.String(mode);
  j.Close(']');
  j.Key("records").Integer(r.records);
  j.Key("incomplete").Integer(r.incomplete);
  j.Key("events").Integer(r.events);
  for (const auto& [key, when] :
       {std::pair<std::string_view, std::optional<chr::sys_seconds>>{"first", r.first},
        {"last", r.last}}) {
    j.Key(key);
    if (when) {
      j.String(WhenText(when, "T"));
    } else {
      j.Null();
    }
  }
  j.Key("monitored_seconds").SignedInteger(r.monitoredSeconds);
  j.Key("gaps").Integer(r.gaps);
  j.Key("gap_seconds").SignedInteger(r.gapSeconds);
  j.Key("events_per_hour");
  if (const auto rate = r.EventsPerHour()) {
    j.Number(*rate);
  } else {
    j.Null();
  }
  j.Key("thresholds");
  ThresholdsJson(j, p.thresholds);
  j.Key("at_or_above").Open('[');
  for (const std::uint64_t n : r.atOrAbove) j.Integer(n);
  j.Close(']');
  j.Key("largest").Open('[');
  for (const SummaryValue& v : r.largest) {
    j.Open('{');
    ValueJson(j, v.value);
    j.Key("unit").String(v.unit);
    j.Key("record").Integer(static_cast<std::uint64_t>(v.record));
    j.Key("event").Integer(v.at.event);
    j.Key("time");
    if (v.when) {
      j.String(WhenText(v.when, "T"));
    } else {
      j.Null();
    }
    j.Close('}');
  }
  j.Close(']');
  if (rank) j.Key("rank").Integer(*rank);
  if (r.recording.empty()) {
    j.Key("days").Open('[');
    for (const PlantDay& d : p.days) {
      j.Open('{').Key("date").String(DateText(d.date)).Key("events").Integer(d.events);
      j.Key("at_or_above").Open('[');
      for (const std::uint64_t n : d.atOrAbove) j.Integer(n);
      j.Close(']');
      j.Key("worst_shift");
      if (d.worst) {
        j.Open('{')
            .Key("start")
            .String(ShiftName(p.shifts[d.worst->shift]))
            .Key("recording")
            .String(PrintableUtf8(p.recordings[d.worst->recording].recording))
            .Key("events")
            .Integer(d.worst->events)
            .Key("at_or_above_first")
            .Integer(d.worst->atOrAboveFirst)
            .Close('}');
      } else {
        j.Null();
      }
      j.Key("shifts").Open('[');
      for (const PlantDayShift& s : d.shifts) {
        j.Open('{')
            .Key("start")
            .String(ShiftName(p.shifts[s.shift]))
            .Key("events")
            .Integer(s.events);
        j.Key("at_or_above").Open('[');
        for (const std::uint64_t n : s.atOrAbove) j.Integer(n);
        j.Close(']');
        j.Key("most");
        if (s.most) {
          j.String(PrintableUtf8(p.recordings[*s.most].recording));
        } else {
          j.Null();
        }
        j.Close('}');
      }
      j.Close(']');
      j.Close('}');
    }
    j.Close(']');
    j.Key("more_days").Integer(p.moreDays);
    j.Key("more_days_events").Integer(p.moreDaysEvents);
  }
  j.Close('}');
}

void AppendPlantSummaryJson(std::string& out, const PlantSummary& p) {
  std::vector<std::size_t> rankOf(p.recordings.size(), 0);
  for (std::size_t place = 0; place < p.ranking.size(); ++place)
    rankOf[p.ranking[place]] = place + 1;
  for (std::size_t i = 0; i < p.recordings.size(); ++i) {
    SummaryJson(out, p, p.recordings[i], rankOf[i]);
    out += ",\n";
  }
  SummaryJson(out, p, p.total, std::nullopt);
}

}  // namespace

std::string StatisticsWriter::Summary(const PlantSummary& summary) {
  std::string out;
  switch (format_) {
    case StatisticsFormat::Text:
      if (!first_) out += "\n";
      AppendPlantSummaryText(out, summary);
      break;
    case StatisticsFormat::Csv:
      AppendPlantSummaryCsv(out, summary);
      break;
    case StatisticsFormat::Json:
      out += first_ ? "\n" : ",\n";
      AppendPlantSummaryJson(out, summary);
      break;
  }
  first_ = false;
  return out;
}

std::string StatisticsWriter::End() const {
  return format_ == StatisticsFormat::Json ? "\n]\n" : std::string();
}

}  // namespace korvan
