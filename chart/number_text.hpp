// The text of a record's values for people, one per locale, as the chart
// labels them: SI-prefixed in the record's unit ("64.4 aW/m²", "0,5 kV" in
// German), with the digits the record's CSV prints in the table and Copy, or
// a written-out value's in the legend, tooltips and cursor readouts (an
// overflow as what it lies above, a value beyond a float and an empty one in
// words); and numbers typed the same way, with a prefix and a unit or as a
// bare number in the record's unit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QLocale>
#include <QString>

#include "chart/si_prefix.hpp"
#include "recording/sensor_family.hpp"

namespace korvan::chart {

// The significant digits the mode's notation prints of a value in its CSV:
// an integer's own ("%3d"), down to the thousandth ("%4.3f"), or four
// ("%4.3e"); one at least.
int RecordDigits(double value, Notation notation);

// A number in the record's unit as the table and Copy write it: "64.4 aW/m²",
// "12.346 V", "40.512 dBµV/m", with the record's digits.
QString RecordNumberText(double value, const LabelUnit& unit, Notation notation,
                         const QLocale& locale = QLocale());

// Significant digits of a value written out (a label has kLabelDigits).
inline constexpr int kValueDigits = 7;

// A number written out: "90.5 V", "64.4 aW/m²", "116.9 dBµV/m".
QString NumberText(double value, const LabelUnit& unit, const QLocale& locale = QLocale());

// Any value of a column written out; `limit` is the record's overflow limit.
QString ValueText(const ColumnValue& value, const LabelUnit& unit, std::optional<double> limit,
                  const QLocale& locale = QLocale());

// A number typed as the locale writes it, with an SI prefix and a unit of
// the records' values or none: "0.5 kV", "100 mV/m", "64.4 aW/m²", "1e-3 V/m",
// "0,5 kV" in German, "-10 dBm" (no prefix to a decibel unit), "2 W/m2" and
// "40 dBuV" as a keyboard types them, "500" in the record's unit. The value
// is in the record's unit (UTF-8, as the families spell it) where it is of the
// record's quantity ("0.5 V" for a record in mV is 500 mV), else in the unit
// of the families typed.
struct TypedValue {
  double value = 0;
  std::string unit;
  bool operator==(const TypedValue&) const = default;
};
// Nothing, with the reason in `why`, for anything else.
std::optional<TypedValue> ReadTypedValue(const QString& text, std::string_view recordUnit,
                                         QString* why = nullptr, const QLocale& locale = QLocale());
// The same, of the record's quantity only: the value in the record's unit.
std::optional<double> ReadRecordValue(const QString& text, std::string_view recordUnit,
                                      QString* why = nullptr, const QLocale& locale = QLocale());

// A value in a unit as it would be typed: "500 mV/m", "0,5 W" → "500 mW".
QString TypedValueText(double value, std::string_view unit, const QLocale& locale = QLocale());

}  // namespace korvan::chart
