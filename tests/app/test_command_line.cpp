// korvan-file-converter typed where there is no display (a terminal over ssh,
// a build machine): --help and --version answer and end, and only the window
// itself needs a display.
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include "tests/support/hang_limit.hpp"

namespace {

using korvan::testing::kHangMs;

struct Run {
  QProcess::ExitStatus status = QProcess::CrashExit;
  int exitCode = -1;
  QString out;
};

// Runs the program with no display to reach: neither an X nor a Wayland one,
// nor a platform chosen for it.
Run WithoutDisplay(const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(QLatin1String(name));
  }
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(KORVAN_FILE_CONVERTER), arguments);
  Run run;
  if (!process.waitForFinished(kHangMs)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.status = process.exitStatus();
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  return run;
}

}  // namespace

class CommandLineTest final : public QObject {
  Q_OBJECT

 private slots:
  void answersWithoutADisplay_data();
  void answersWithoutADisplay();
  void theWindowNeedsADisplay();
};

void CommandLineTest::answersWithoutADisplay_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QStringList>("printed");
  const QStringList version{QStringLiteral("1.0.5")};
  const QStringList help{QStringLiteral("Usage:"), QStringLiteral("-v, --version"),
                         QStringLiteral("[recording]")};
  QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << version;
  QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << version;
  QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << help;
  QTest::newRow("-h with a recording")
      << QStringList{QStringLiteral("-h"), QStringLiteral("x.esd")} << help;
  // Both asked for at once: Qt answers the version.
  QTest::newRow("-hv") << QStringList{QStringLiteral("-hv")} << version;
  // With the window's own Qt options, which a display would take.
  QTest::newRow("--help-all") << QStringList{QStringLiteral("--help-all")}
                              << (help + QStringList{QStringLiteral("-platform")});
}

void CommandLineTest::answersWithoutADisplay() {
  QFETCH(QStringList, arguments);
  QFETCH(QStringList, printed);
  const Run run = WithoutDisplay(arguments);
  QCOMPARE(run.status, QProcess::NormalExit);
  QCOMPARE(run.exitCode, 0);
  for (const QString& text : printed) QVERIFY2(run.out.contains(text), qPrintable(run.out));
}

// What makes the answers above worth something: the window does need the
// display these runs lack.
void CommandLineTest::theWindowNeedsADisplay() {
  const Run run = WithoutDisplay({});
  QVERIFY(run.status == QProcess::CrashExit || run.exitCode != 0);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
