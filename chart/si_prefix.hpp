// Values in a record's unit with an SI prefix, as a chart labels them: "30 µV/m"
// rather than 3e-05, "1.5 kV", "720 W"; a unit that carries a prefix already
// (mV) is taken from its base unit. Decibels are a logarithm: no prefix.
#pragma once

#include <string_view>

#include <QLocale>
#include <QString>

namespace korvan::chart {

// The power of ten, a multiple of 3 from -24 to 24, whose prefix suits a value
// of this size (1 ≤ |v| / 10^p < 1000); 0 for 0 and for values beyond a double.
int PrefixPower(double magnitude);

// A record's unit as the labels write it: its base unit and the value of one
// of the record's units in it (mV: V and 0.001), or a decibel unit as it is.
struct LabelUnit {
  QString base;
  double scale = 1;
  bool decibel = false;
};
LabelUnit LabelUnitOf(std::string_view unit);

// "30 µV/m": the value in the unit with the prefix of `power` (see
// PrefixPower), `digits` significant digits at most, in the locale's digits;
// a decibel value as "40.5 dBµV/m".
QString SiTextIn(double value, const LabelUnit& unit, int power, int digits = 6,
                 const QLocale& locale = QLocale());
// An axis label: the value with the prefix of `power` and `decimals` digits
// after the point ("29.995 µV/m"), so that the labels of one step agree.
QString SiLabel(double value, const LabelUnit& unit, int power, int decimals,
                const QLocale& locale = QLocale());
// The decimals that show a step of `step` (in the record's unit) with the prefix of `power`.
int LabelDecimals(double step, const LabelUnit& unit, int power);
// The same with the prefix that suits the value itself.
QString SiText(double value, const LabelUnit& unit, int digits = 6,
               const QLocale& locale = QLocale());

}  // namespace korvan::chart
