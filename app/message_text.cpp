#include "app/message_text.hpp"

#include <QDir>
#include <QLocale>

namespace korvan::app {

QString FromCore(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString GroupedCount(std::uint64_t n) {
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::DefaultNumberOptions);  // the C locale's own omit the separator
  return c.toString(static_cast<qulonglong>(n));
}

QString ReasonText(const std::error_code& reason) {
  return QString::fromLocal8Bit(reason.message());
}

QString FailureText(std::string_view message, const QString& file, const std::error_code& reason) {
  QString text = FromCore(message) + QLatin1Char('\n') + QDir::toNativeSeparators(file);
  if (reason) text += QStringLiteral(": ") + ReasonText(reason);
  return text;
}

}  // namespace korvan::app
