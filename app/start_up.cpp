#include "app/start_up.hpp"

#include <clocale>
#include <string_view>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

#include "app/icons.hpp"

namespace korvan::app {

namespace {

// The report is drawn in the DejaVu fonts, as on Linux, where every desktop has
// them; on Windows they come in the fonts folder beside the program.
void AddFontsBesideProgram() {
#ifdef Q_OS_WIN
  const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
  for (const QString& name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
    QFontDatabase::addApplicationFont(fonts.filePath(name));
  }
#endif
}

}  // namespace

bool AsksForHelpOrVersion(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") return false;
    if (argument == "--help" || argument == "--help-all" || argument == "--version") return true;
    // Short options may be run together ("-hv").
    if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-' &&
        argument.find_first_not_of("hv", 1) == std::string_view::npos) {
      return true;
    }
  }
  return false;
}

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
  AddFontsBesideProgram();
}

}  // namespace korvan::app
