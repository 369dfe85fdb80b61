// A record's value as the chart writes it in its legend, tooltips and cursor
// readouts: SI-prefixed in the record's unit, in the user's locale ("90,5 V"
// in German), an overflow as what it lies above, a value beyond a float and
// an empty one in words.
#pragma once

#include <optional>

#include <QLocale>
#include <QString>

#include "chart/si_prefix.hpp"
#include "recording/sensor_family.hpp"

namespace korvan::chart {

// Significant digits of a value written out (a label has kLabelDigits).
inline constexpr int kValueDigits = 7;

// A number: "90.5 V", "64.4 aW/m²", "116.9 dBµV/m".
QString NumberText(double value, const LabelUnit& unit, const QLocale& locale = QLocale());

// Any value of a column; `limit` is the record's overflow limit.
QString ValueText(const ColumnValue& value, const LabelUnit& unit, std::optional<double> limit,
                  const QLocale& locale = QLocale());

}  // namespace korvan::chart
