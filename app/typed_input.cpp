#include "app/typed_input.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QFile>
#include <QFileInfo>

#include "app/save_formats.hpp"

namespace korvan::app {

std::optional<double> ReadTypedNumber(const QString& text, const QLocale& locale) {
  bool ok = false;
  const double value = locale.toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

SaveFormat FormatOfTypedName(const QString& path, SaveFormat chosen,
                             std::span<const SaveFormat> offered) {
  const std::filesystem::path name(QFile::encodeName(QFileInfo(path).fileName()).toStdString());
  const auto isOffered = [&](SaveFormat f) {
    return std::find(offered.begin(), offered.end(), f) != offered.end();
  };
  std::optional<SaveFormat> named;
  if (IsWorkbookName(name)) {
    named = SaveFormat::Workbook;
  } else if (IsCsvName(name)) {
    // Both CSV formats end in .csv: the one chosen, if it is one of them.
    named = FormatSuffix(chosen) == QLatin1String("csv") ? chosen : SaveFormat::Csv;
  }
  return named && isOffered(*named) ? *named : chosen;
}

}  // namespace korvan::app
