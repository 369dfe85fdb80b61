#include "chart/si_prefix.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "chart/value_scale.hpp"

namespace korvan::chart {

namespace {

// From 10^-24 to 10^24, in steps of 10^3.
constexpr std::array<const char*, 17> kPrefixes{"y", "z", "a", "f", "p", "n", "µ", "m", "",
                                                "k", "M", "G", "T", "P", "E", "Z", "Y"};
constexpr int kLowestPower = -24;
constexpr int kHighestPower = 24;

// The prefixes a record's unit may begin with, and their powers.
struct UnitPrefix {
  std::string_view text;
  int power;
};
constexpr std::array<UnitPrefix, 3> kUnitPrefixes{{{"m", -3}, {"k", 3}, {"µ", -6}}};

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The locale's digits and decimal sign, without group separators (1000 V).
QString Number(const QLocale& locale, double v, char format, int precision) {
  QLocale plain = locale;
  plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
  return plain.toString(v, format, precision);
}

}  // namespace

int PrefixPower(double magnitude) {
  const double m = std::abs(magnitude);
  if (!(m > 0) || !std::isfinite(m)) return 0;
  // A hair above, so that 1000 in binary rounding is a kilo.
  int power = static_cast<int>(std::floor(std::log10(m * (1 + 1e-12)) / 3)) * 3;
  if (power < kLowestPower) power = kLowestPower;
  if (power > kHighestPower) power = kHighestPower;
  return power;
}

LabelUnit LabelUnitOf(std::string_view unit) {
  if (unit.empty() || IsDecibelUnit(unit)) return {FromUtf8(unit), 1, !unit.empty()};
  // "mV" is 0.001 V; but "m" alone, or "m/s", is no prefixed unit of ours.
  for (const UnitPrefix& p : kUnitPrefixes) {
    if (unit.size() > p.text.size() && unit.starts_with(p.text) &&
        unit.substr(p.text.size()).starts_with("V")) {
      return {FromUtf8(unit.substr(p.text.size())), std::pow(10.0, p.power), false};
    }
  }
  return {FromUtf8(unit), 1, false};
}

QString SiTextIn(double value, const LabelUnit& unit, int power, int digits,
                 const QLocale& locale) {
  if (unit.decibel || unit.base.isEmpty()) {
    const QString number = Number(locale, value, 'g', digits);
    return unit.base.isEmpty() ? number : number + QLatin1Char(' ') + unit.base;
  }
  const double scaled = value * unit.scale / std::pow(10.0, power);
  const char* prefix = kPrefixes[static_cast<std::size_t>((power - kLowestPower) / 3)];
  return Number(locale, scaled, 'g', digits) + QLatin1Char(' ') + QString::fromUtf8(prefix) +
         unit.base;
}

QString SiLabel(double value, const LabelUnit& unit, int power, int decimals,
                const QLocale& locale) {
  const double scaled = unit.decibel ? value : value * unit.scale / std::pow(10.0, power);
  const QString number = Number(locale, scaled, 'f', decimals);
  if (unit.base.isEmpty()) return number;
  if (unit.decibel) return number + QLatin1Char(' ') + unit.base;
  return number + QLatin1Char(' ') +
         QString::fromUtf8(kPrefixes[static_cast<std::size_t>((power - kLowestPower) / 3)]) +
         unit.base;
}

int LabelDecimals(double step, const LabelUnit& unit, int power) {
  const double scaled = unit.decibel ? step : step * unit.scale / std::pow(10.0, power);
  if (!(scaled > 0) || !std::isfinite(scaled)) return 0;
  return std::max(0, static_cast<int>(std::ceil(-std::log10(scaled) - 1e-9)));
}

QString SiText(double value, const LabelUnit& unit, int digits, const QLocale& locale) {
  return SiTextIn(value, unit, PrefixPower(value * unit.scale), digits, locale);
}

}  // namespace korvan::chart
