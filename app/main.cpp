// The window: korvan-file-converter [RECORDING.esd]
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "app/dialogs.hpp"
#include "app/sdi_main.hpp"
#include "app/start_up.hpp"

int main(int argc, char** argv) {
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
