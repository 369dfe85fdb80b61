#include "app/go_to.hpp"

#include <QLocale>

namespace korvan::app {

std::optional<std::uint32_t> EventEntryOf(const QString& text, std::uint32_t events) {
  QString t = text.trimmed();
  if (t.startsWith(QLatin1Char('#'))) t = t.mid(1).trimmed();
  bool ok = false;
  qulonglong n = QLocale().toULongLong(t, &ok);
  if (!ok) n = QLocale::c().toULongLong(t, &ok);
  if (!ok || n < 1 || n > events) return std::nullopt;
  return static_cast<std::uint32_t>(n - 1);
}

}  // namespace korvan::app
