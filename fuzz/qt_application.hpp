// The Qt application the chart's and the report's harnesses draw in: made at
// the first input on the offscreen platform (unless one is chosen) and kept
// to the end. Qt's notes stay quiet; a warning that a range or a point is no
// number (Qt Charts ignores it and draws nothing there) is a finding.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>

#include "fuzz/fuzz_support.hpp"

namespace korvan::fuzz {

inline void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  const bool notANumber =
      message.contains(QLatin1String("NaN")) || message.contains(QLatin1String("invalid range"));
  if (type == QtFatalMsg || (type != QtInfoMsg && type != QtDebugMsg && notANumber)) {
    Fail(qPrintable(message), __FILE__, __LINE__);
  }
}

inline void EnsureQtApplication() {
  static int argc = 1;
  static char name[] = "korvan-fuzz";
  static char* argv[] = {name, nullptr};
  static const bool made = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    qInstallMessageHandler(OnQtMessage);
    // Never destroyed: it outlives every input, and Qt's own statics.
    new QApplication(argc, argv);
    return true;
  }();
  (void)made;
}

}  // namespace korvan::fuzz
