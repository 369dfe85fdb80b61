#include "cli/qt_start.hpp"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#ifdef Q_OS_WIN
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <vector>

#include <QDir>
#include <QFileInfo>
#endif

#include "cli/messages.hpp"

namespace korvan::cli {

namespace {

// Qt's own notes (a missing runtime folder and the like) are no message of this
// program's; its errors are.
void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) Report("Qt", message.toStdString());
}

#ifdef Q_OS_WIN
// The program's own folder, by its wide name.
QString ProgramFolder() {
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return QString();
    if (length < name.size()) {
      return QFileInfo(QString::fromWCharArray(name.data(), static_cast<qsizetype>(length)))
          .absolutePath();
    }
    name.resize(name.size() * 2);
  }
}
#endif

}  // namespace

void StartQtWithoutDisplay() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  }
#ifdef Q_OS_WIN
  // Qt reads the variable back in the code page, which the manifest makes UTF-8.
  if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
    const QString folder = ProgramFolder();
    if (!folder.isEmpty()) {
      qputenv("QT_QPA_FONTDIR",
              QDir::toNativeSeparators(folder + QStringLiteral("/fonts")).toUtf8());
    }
  }
#endif
  qInstallMessageHandler(QuietQtNotes);
}

QtWithoutDisplay::QtWithoutDisplay(char* argv0) : argv_{argv0, nullptr} {
  StartQtWithoutDisplay();
  application_.emplace(argc_, argv_);
}

}  // namespace korvan::cli
