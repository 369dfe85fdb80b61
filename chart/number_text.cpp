#include "chart/number_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include <QCoreApplication>
#include <QStringList>

#include "chart/value_scale.hpp"
#include "export/statistics/statistics_options.hpp"

namespace korvan::chart {

namespace {

// A typed value keeps what a double holds of it; its text, what the typing gave.
constexpr int kTypedDigits = 15;
// Of a number of its own: no more than a double holds.
constexpr int kMostDigits = 17;
// "%4.3f" prints down to the thousandth.
constexpr int kFixedDecimals = 3;
// "%4.3e" prints four significant digits.
constexpr int kExponentDigits = 4;

QString Tr(const char* text) {
  return QCoreApplication::translate("korvan::chart::NumberText", text);
}

// The prefixes typed before a unit, "u" for "µ" as a keyboard types it.
struct Prefix {
  std::string_view text;
  int power;
};
constexpr std::array<Prefix, 17> kPrefixes{{{"y", -24},
                                            {"z", -21},
                                            {"a", -18},
                                            {"f", -15},
                                            {"p", -12},
                                            {"n", -9},
                                            {"\xC2\xB5", -6},
                                            {"u", -6},
                                            {"m", -3},
                                            {"k", 3},
                                            {"M", 6},
                                            {"G", 9},
                                            {"T", 12},
                                            {"P", 15},
                                            {"E", 18},
                                            {"Z", 21},
                                            {"Y", 24}}};

// A unit with its non-ASCII letters as a keyboard types them: µ as u, ² as 2.
std::string Ascii(std::string_view unit) {
  std::string text(unit);
  for (const auto& [letter, ascii] :
       {std::pair<std::string_view, std::string_view>{"\xC2\xB5", "u"}, {"\xC2\xB2", "2"}}) {
    for (auto at = text.find(letter); at != std::string::npos; at = text.find(letter, at)) {
      text.replace(at, letter.size(), ascii);
      at += ascii.size();
    }
  }
  return text;
}

bool SameUnit(std::string_view typed, std::string_view known) {
  return typed == known || typed == Ascii(known);
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString UnitList() {
  QStringList units;
  for (const std::string_view unit : KnownUnits()) units.append(FromUtf8(unit));
  return units.join(QStringLiteral(", "));
}

// A unit of the families typed, with the power of ten of its prefix.
struct TypedUnit {
  std::string_view unit;
  int power = 0;
};

std::optional<TypedUnit> UnitOf(const std::string& typed) {
  const std::vector<std::string_view> known = KnownUnits();
  for (const std::string_view unit : known) {
    if (SameUnit(typed, unit)) return TypedUnit{unit, 0};
  }
  for (const Prefix& prefix : kPrefixes) {
    if (!typed.starts_with(prefix.text)) continue;
    const std::string rest = typed.substr(prefix.text.size());
    for (const std::string_view unit : known) {
      // A decibel is a logarithm, and a unit with a prefix of its own (mV) is
      // typed as its base unit with another.
      if (IsDecibelUnit(unit) || LabelUnitOf(unit).scale != 1) continue;
      if (SameUnit(rest, unit)) return TypedUnit{unit, prefix.power};
    }
  }
  return std::nullopt;
}

// Where the unit of a typed value begins: at its first letter that is not the
// exponent of the number before it ("1e-3 V/m").
qsizetype UnitStart(const QString& typed) {
  const auto at = [&](qsizetype i) { return i < typed.size() ? typed.at(i) : QChar(); };
  const auto digitAt = [&](qsizetype i) { return at(i).isDigit(); };
  for (qsizetype i = 0; i < typed.size(); ++i) {
    const QChar c = typed.at(i);
    if (!c.isLetter()) continue;
    const bool exponent =
        (c == QLatin1Char('e') || c == QLatin1Char('E')) && i > 0 && !typed.at(i - 1).isLetter() &&
        (digitAt(i + 1) ||
         ((at(i + 1) == QLatin1Char('-') || at(i + 1) == QLatin1Char('+')) && digitAt(i + 2)));
    if (!exponent) return i;
  }
  return typed.size();
}

// The number typed, times 10^power, rounded once: its digits are read with the
// exponent moved, so that "1.0005 kV" is 1000.5 exactly. `typed` reads as a
// number in the locale.
double WithPowerOfTen(const QString& typed, int power, const QLocale& locale) {
  QString text = typed;
  text.remove(locale.groupSeparator());
  text.replace(locale.decimalPoint(), QStringLiteral("."));
  text.replace(locale.negativeSign(), QStringLiteral("-"));
  text.replace(locale.positiveSign(), QString());
  text.replace(locale.exponential(), QStringLiteral("e"), Qt::CaseInsensitive);
  const std::string c = text.toStdString();
  const std::size_t e = c.find_first_of("eE");
  int exponent = power;
  if (e != std::string::npos) {
    int written = 0;
    const std::size_t from = e + 1 < c.size() && c[e + 1] == '+' ? e + 2 : e + 1;
    std::from_chars(c.data() + from, c.data() + c.size(), written);
    exponent += written;
  }
  const std::string digits = c.substr(0, e) + "e" + std::to_string(exponent);
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::general);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return power == 0 ? locale.toDouble(typed) : std::numeric_limits<double>::infinity();
  }
  return value;
}

void Say(QString* why, const QString& text) {
  if (why != nullptr) *why = text;
}

}  // namespace

int RecordDigits(double value, Notation notation) {
  const double magnitude = std::abs(value);
  const int lead = magnitude > 0 && std::isfinite(magnitude)
                       ? static_cast<int>(std::floor(std::log10(magnitude))) + 1
                       : 1;
  switch (notation) {
    case Notation::Integer:
      return std::clamp(lead, 1, kMostDigits);
    case Notation::Fixed:
      return std::clamp(lead + kFixedDecimals, 1, kMostDigits);
    case Notation::Exponent:
      return kExponentDigits;
  }
  return kExponentDigits;
}

QString RecordNumberText(double value, const LabelUnit& unit, Notation notation,
                         const QLocale& locale) {
  const int power = unit.decibel ? 0 : PrefixPower(value * unit.scale);
  // Never fewer digits than the prefixed number's whole ones: 400 µV/m, not 4E+02 µV/m.
  const double shown = std::abs(unit.decibel ? value : value * unit.scale / std::pow(10.0, power));
  const int whole =
      shown >= 1 && std::isfinite(shown) ? static_cast<int>(std::floor(std::log10(shown))) + 1 : 1;
  return SiTextIn(value, unit, power, std::max(RecordDigits(value, notation), whole), locale);
}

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

std::optional<TypedValue> ReadTypedValue(const QString& text, std::string_view recordUnit,
                                         QString* why, const QLocale& locale) {
  const QString typed = text.trimmed();
  const qsizetype at = UnitStart(typed);
  bool ok = false;
  const double number = locale.toDouble(typed.left(at).trimmed(), &ok);
  if (!ok || !std::isfinite(number)) {
    const LabelUnit unit = LabelUnitOf(recordUnit);
    const QString example = unit.decibel
                                ? SiTextIn(40.5, unit, 0, kTypedDigits, locale)
                                : SiTextIn(500 / unit.scale, unit, 3, kTypedDigits, locale);
    Say(why, Tr("\"%1\" is no number and unit, such as %2").arg(typed, example));
    return std::nullopt;
  }
  const std::string named = typed.mid(at).trimmed().toStdString();
  if (named.empty()) {
    if (recordUnit.empty()) {
      Say(why, Tr("\"%1\" needs its unit").arg(typed));
      return std::nullopt;
    }
    return TypedValue{WithPowerOfTen(typed.left(at).trimmed(), 0, locale), std::string(recordUnit)};
  }
  const std::optional<TypedUnit> unit = UnitOf(named);
  if (!unit) {
    Say(why, Tr("\"%1\": no record's values are in %2; the units are %3")
                 .arg(typed, FromUtf8(named), UnitList()));
    return std::nullopt;
  }
  const double value = WithPowerOfTen(typed.left(at).trimmed(), unit->power, locale);
  if (!std::isfinite(value)) {
    Say(why, Tr("\"%1\" is beyond any value").arg(typed));
    return std::nullopt;
  }
  // Of the record's quantity: in its unit (0.5 V is 500 mV).
  const LabelUnit record = LabelUnitOf(recordUnit);
  const LabelUnit typedUnit = LabelUnitOf(unit->unit);
  if (unit->unit == recordUnit) return TypedValue{value, std::string(recordUnit)};
  if (!record.decibel && !typedUnit.decibel && !record.base.isEmpty() &&
      record.base == typedUnit.base) {
    return TypedValue{value * typedUnit.scale / record.scale, std::string(recordUnit)};
  }
  return TypedValue{value, std::string(unit->unit)};
}

std::optional<double> ReadRecordValue(const QString& text, std::string_view recordUnit,
                                      QString* why, const QLocale& locale) {
  const std::optional<TypedValue> typed = ReadTypedValue(text, recordUnit, why, locale);
  if (!typed) return std::nullopt;
  if (typed->unit != recordUnit) {
    Say(why, Tr("\"%1\" is not in %2, the unit of these values")
                 .arg(text.trimmed(), FromUtf8(recordUnit)));
    return std::nullopt;
  }
  return typed->value;
}

QString TypedValueText(double value, std::string_view unit, const QLocale& locale) {
  return SiText(value, LabelUnitOf(unit), kTypedDigits, locale);
}

}  // namespace korvan::chart
