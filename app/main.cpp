// The window: korvan-file-converter [RECORDING.esd]
#include <QApplication>
#include <QByteArray>
#include <QCommandLineParser>
#include <QTimer>

#include "app/dialogs.hpp"
#include "app/sdi_main.hpp"
#include "app/start_up.hpp"

int main(int argc, char** argv) {
  // The help and the version are printed before any window exists, so they
  // need no display: the application object gets none, on Qt's offscreen
  // platform, unless -platform names another.
  if (korvan::app::AsksForHelpOrVersion(argc, argv)) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  }
  QApplication application(argc, argv);
  korvan::app::ConfigureApplication(application);

  QCommandLineParser arguments;
  arguments.setApplicationDescription(
      QApplication::translate("main", "Converts event-monitor recordings to CSV files."));
  arguments.addHelpOption();
  arguments.addVersionOption();
  arguments.addPositionalArgument(QStringLiteral("recording"),
                                  QApplication::translate("main", "A recording (.esd) to open."),
                                  QStringLiteral("[recording]"));
  arguments.process(application);

  korvan::app::QtDialogs dialogs;
  korvan::app::TSDIAppForm SDIAppForm(dialogs);
  SDIAppForm.show();

  const QStringList recordings = arguments.positionalArguments();
  if (!recordings.isEmpty()) {
    // Once the message loop runs: a recording without records ends it.
    QTimer::singleShot(0, &SDIAppForm, [&SDIAppForm, path = recordings.constFirst()] {
      SDIAppForm.OpenRecording(path);
    });
  }
  return QApplication::exec();
}
