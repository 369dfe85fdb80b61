// main() of a GUI test: the application configured as the window's start-up does.
#pragma once

#include <QApplication>
#include <QTest>

#include "app/start_up.hpp"

#define KORVAN_GUI_TEST_MAIN(TestObject)            \
  int main(int argc, char** argv) {                 \
    QApplication application(argc, argv);           \
    korvan::app::ConfigureApplication(application); \
    TestObject test;                                \
    return QTest::qExec(&test, argc, argv);         \
  }
