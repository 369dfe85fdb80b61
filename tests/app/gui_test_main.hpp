// main() of a GUI test: the application configured as the window's start-up
// does, its remembered places kept in a settings file of the test's own, so
// that no test reads or changes the user's.
#pragma once

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/start_up.hpp"

namespace korvan::app::test {

// Where the test's settings live while it runs.
inline QString& SettingsFolder() {
  static QString folder;
  return folder;
}

// Forgets whatever the windows remembered: every settings file the test wrote, emptied.
inline void ForgetRememberedPlaces() {
  QDirIterator files(SettingsFolder(), {QStringLiteral("*.conf"), QStringLiteral("*.ini")},
                     QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) QSettings(files.next(), QSettings::IniFormat).clear();
}

}  // namespace korvan::app::test

#define KORVAN_GUI_TEST_MAIN(TestObject)                                               \
  int main(int argc, char** argv) {                                                    \
    QApplication application(argc, argv);                                              \
    korvan::app::ConfigureApplication(application);                                    \
    const QTemporaryDir settings;                                                      \
    if (!settings.isValid()) return 1;                                                 \
    korvan::app::test::SettingsFolder() = settings.path();                             \
    QSettings::setDefaultFormat(QSettings::IniFormat);                                 \
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());   \
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settings.path()); \
    TestObject test;                                                                   \
    return QTest::qExec(&test, argc, argv);                                            \
  }
