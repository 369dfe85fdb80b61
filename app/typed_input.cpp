#include "app/typed_input.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include "app/file_names.hpp"
#include "app/message_text.hpp"
#include "app/save_formats.hpp"

namespace korvan::app {

std::optional<double> ReadTypedNumber(const QString& text, const QLocale& locale) {
  bool ok = false;
  const double value = locale.toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

namespace {

void Say(QString* why, const QString& text) {
  if (why != nullptr) *why = text;
}

// Where a typed threshold's unit begins: at its first letter. No unit begins
// with an e, which a number's exponent is.
qsizetype UnitStart(const QString& typed) {
  for (qsizetype i = 0; i < typed.size(); ++i) {
    const QChar c = typed.at(i);
    if (c.isLetter() && c.toLower() != QLatin1Char('e')) return i;
  }
  return typed.size();
}

}  // namespace

std::optional<std::vector<Threshold>> ReadTypedThresholds(const QString& text,
                                                          std::string_view unit, QString* why,
                                                          const QLocale& locale) {
  std::vector<Threshold> thresholds;
  for (const QString& piece : text.split(QLatin1Char(';'))) {
    const QString typed = piece.trimmed();
    if (typed.isEmpty()) continue;
    const qsizetype at = UnitStart(typed);
    const std::optional<double> value = ReadTypedNumber(typed.left(at), locale);
    if (!value) {
      Say(why, QCoreApplication::translate("TypedInput",
                                           "\"%1\" is no number and unit, such as "
                                           "100 V; thresholds are separated by ;")
                   .arg(typed));
      return std::nullopt;
    }
    Threshold threshold{*value, std::string(unit)};
    const QString named = typed.mid(at).trimmed();
    if (!named.isEmpty()) {
      // The unit as the families spell it, ASCII spellings too.
      std::string reason;
      const std::optional<Threshold> parsed = ParseThreshold("0 " + named.toStdString(), &reason);
      if (!parsed) {
        Say(why, QStringLiteral("%1: %2").arg(typed, FromCore(reason)));
        return std::nullopt;
      }
      threshold.unit = parsed->unit;
    }
    if (threshold.unit.empty()) {
      Say(why, QCoreApplication::translate("TypedInput", "\"%1\" needs its unit").arg(typed));
      return std::nullopt;
    }
    thresholds.push_back(std::move(threshold));
  }
  if (thresholds.size() > kMostThresholds) {
    Say(why,
        QCoreApplication::translate("TypedInput", "At most %1 thresholds").arg(kMostThresholds));
    return std::nullopt;
  }
  return thresholds;
}

QString ThresholdText(const Threshold& threshold, const QLocale& locale) {
  return locale.toString(threshold.value, 'g', QLocale::FloatingPointShortest) + QLatin1Char(' ') +
         FromCore(threshold.unit);
}

QString TypedThresholdsText(std::span<const Threshold> thresholds, const QLocale& locale) {
  QStringList texts;
  for (const Threshold& t : thresholds) texts.append(ThresholdText(t, locale));
  return texts.join(QStringLiteral("; "));
}

std::optional<std::vector<std::int32_t>> ReadTypedShifts(const QString& text, QString* why) {
  std::string reason;
  std::optional<std::vector<std::int32_t>> shifts = ParseShifts(text.toStdString(), &reason);
  if (!shifts) Say(why, FromCore(reason));
  return shifts;
}

QString TypedShiftsText(std::span<const std::int32_t> shifts) {
  QStringList texts;
  for (const std::int32_t start : shifts) texts.append(FromCore(ShiftName(start)));
  return texts.join(QStringLiteral(", "));
}

SaveFormat FormatOfTypedName(const QString& path, SaveFormat chosen,
                             std::span<const SaveFormat> offered) {
  const std::filesystem::path name = PathOf(QFileInfo(path).fileName());
  const auto isOffered = [&](SaveFormat f) {
    return std::find(offered.begin(), offered.end(), f) != offered.end();
  };
  const SaveFormat named = FormatForName(name, &FormatOf(chosen)).id();
  return isOffered(named) ? named : chosen;
}

}  // namespace korvan::app
