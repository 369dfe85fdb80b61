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
#include "chart/number_text.hpp"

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

}  // namespace

std::optional<std::vector<Threshold>> ReadTypedThresholds(const QString& text,
                                                          std::string_view unit, QString* why,
                                                          const QLocale& locale) {
  std::vector<Threshold> thresholds;
  for (const QString& piece : text.split(QLatin1Char(';'))) {
    const QString typed = piece.trimmed();
    if (typed.isEmpty()) continue;
    QString reason;
    const std::optional<chart::TypedValue> value =
        chart::ReadTypedValue(typed, unit, &reason, locale);
    if (!value) {
      Say(why, reason);
      return std::nullopt;
    }
    thresholds.push_back({value->value, value->unit});
  }
  if (thresholds.size() > kMostThresholds) {
    Say(why,
        QCoreApplication::translate("TypedInput", "At most %1 thresholds").arg(kMostThresholds));
    return std::nullopt;
  }
  return thresholds;
}

QString ThresholdText(const Threshold& threshold, const QLocale& locale) {
  return chart::TypedValueText(threshold.value, threshold.unit, locale);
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
