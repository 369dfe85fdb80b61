#include "window_probe.hpp"

#include <cstdio>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "app/dialogs.hpp"
#include "app/list_box.hpp"
#include "app/record_window.hpp"
#include "app/sdi_main.hpp"
#include "app/start_up.hpp"

namespace korvan::bench {

namespace {

// Long enough for any step on a loaded machine; a step that takes longer fails the probe.
constexpr int kStepTimeoutMs = 300'000;

// Runs the event loop until `signal` of `sender` comes, unless `done` holds already.
template <class Sender, class Signal>
bool WaitFor(Sender* sender, Signal signal, const std::function<bool()>& done) {
  if (done()) return true;
  QEventLoop loop;
  bool came = false;
  QObject::connect(sender, signal, &loop, [&] {
    came = true;
    loop.quit();
  });
  QTimer::singleShot(kStepTimeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  return came;
}

// The passes of the event loop that lay out and draw what was shown.
void Draw() {
  for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
}

}  // namespace

int RunWindowProbe(const std::filesystem::path& recording, WindowProbe probe) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "window_probe";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  app::ConfigureApplication(application);
  // Nothing read from or written to the user's settings.
  const QTemporaryDir settings;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

  app::QtDialogs dialogs;  // asked nothing on the way
  app::TSDIAppForm form(dialogs);
  form.show();
  form.OpenRecording(QString::fromStdString(recording.string()));
  const auto idle = [&form] { return form.State() != app::WindowState::Busy; };
  if (!WaitFor(&form, &app::TSDIAppForm::OperationEnded, idle) ||
      form.State() != app::WindowState::Listed) {
    std::fprintf(stderr, "window probe: %s was not listed\n", recording.c_str());
    return 1;
  }
  Draw();
  if (probe == WindowProbe::Listed) return 0;

  form.findChild<app::TListBox*>(QStringLiteral("ListBox1"))->setCurrentRow(0);
  form.findChild<QAction*>(QStringLiteral("FilePreview1"))->trigger();
  if (!WaitFor(&form, &app::TSDIAppForm::OperationEnded, idle)) return 1;
  auto* window = form.findChild<app::RecordWindow*>();
  if (window == nullptr) {
    std::fprintf(stderr, "window probe: no record window\n");
    return 1;
  }
  Draw();
  if (!WaitFor(window, &app::RecordWindow::Settled, [window] { return !window->Reading(); }) ||
      window->RecordStatisticsCounted() == nullptr) {
    std::fprintf(stderr, "window probe: the record window did not settle\n");
    return 1;
  }
  Draw();
  return 0;
}

}  // namespace korvan::bench
