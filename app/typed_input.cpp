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
  const SaveFormat named = FormatForName(name, &FormatOf(chosen)).id;
  return isOffered(named) ? named : chosen;
}

}  // namespace korvan::app
