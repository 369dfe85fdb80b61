#include "app/message_text.hpp"

#include <QDir>

namespace korvan::app {

QString FromCore(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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
