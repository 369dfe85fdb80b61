#include "chart/value_text.hpp"

#include <QCoreApplication>

namespace korvan::chart {

namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("korvan::chart::ValueText", text);
}

}  // namespace

QString NumberText(double value, const LabelUnit& unit, const QLocale& locale) {
  return SiText(value, unit, kValueDigits, locale).trimmed();
}

QString ValueText(const ColumnValue& value, const LabelUnit& unit, std::optional<double> limit,
                  const QLocale& locale) {
  switch (value.state) {
    case ColumnValue::State::Number:
      return NumberText(value.value, unit, locale);
    case ColumnValue::State::Overflow:
      return Tr("Overflow (above %1)").arg(NumberText(limit.value_or(value.value), unit, locale));
    case ColumnValue::State::Infinite:
      return Tr("inf %1 (beyond a float)").arg(unit.base).trimmed();
    case ColumnValue::State::None:
      break;
  }
  return Tr("no value");
}

}  // namespace korvan::chart
