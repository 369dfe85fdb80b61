#include "app/start_up.hpp"

#include <clocale>

#include <QApplication>

#include "app/icons.hpp"

namespace korvan::app {

void ConfigureApplication(QApplication& application) {
  // Nothing the core writes depends on the locale; this keeps any printf-style
  // formatting, here or in a library, with a decimal point as well.
  std::setlocale(LC_NUMERIC, "C");
  // The application's title. Not the display name: Qt would append that to every
  // window title, and the main window's title bar must read its caption alone.
  QApplication::setApplicationName(QStringLiteral("Korvan File Converter Rev.4"));
  QApplication::setApplicationVersion(QStringLiteral(KORVAN_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("korvan-file-converter"));
  application.setWindowIcon(ProgramIcon());
}

}  // namespace korvan::app
