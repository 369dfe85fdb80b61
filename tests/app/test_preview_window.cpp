// The preview window as its user meets it, opened from the main window with
// scripted dialogs: Esc and Ctrl+W close it, its chart saved as PNG or copied,
// the logarithmic value axis switched from its menu, a threshold typed with the
// count of events above it, and the statistics of the shown time range.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include "app/list_box.hpp"
#include "app/preview_window.hpp"
#include "app/sdi_main.hpp"
#include "gui_test_main.hpp"
#include "scripted_dialogs.hpp"
#include "tools/recording_builder.hpp"
#include "window_test_support.hpp"

using korvan::app::MessageIcon;
using korvan::app::PreviewWindow;
using korvan::app::TListBox;
using korvan::app::TSDIAppForm;
using korvan::app::test::ScriptedDialogs;
using korvan::app::test::ShownMessage;
using korvan::app::test::WaitForOperationEnd;
using korvan::app::test::WriteFile;

namespace {

// List lines of the demo recording.
constexpr int kEirp = 4;  // EMI_EIRP in W, over five decades
constexpr int kRfDecibels = 1;
constexpr int kHbm = 12;

}  // namespace

class PreviewWindowTest final : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void escapeAndCtrlWCloseThePreview();
  void escapeEndsADragFirst();
  void savesTheChartAsPng();
  void copiesTheChartToTheClipboard();
  void logarithmicAxisFromTheMenu();
  void thresholdTypedCountsTheEventsAbove();
  void statisticsFollowTheShownRange();

 private:
  // The preview of list line `line` of the demo recording, shown and active.
  PreviewWindow* Preview(int line) {
    dialogs_->openAnswers.push_back(
        WriteFile(dir_->filePath(QStringLiteral("demo.esd")), korvan::build::DemoRecording()));
    window_->findChild<QAction*>(QStringLiteral("FileOpen1"))->trigger();
    if (!WaitForOperationEnd(*window_)) return nullptr;
    window_->findChild<TListBox*>(QStringLiteral("ListBox1"))->setCurrentRow(line - 1);
    window_->findChild<QAction*>(QStringLiteral("FilePreview1"))->trigger();
    if (!WaitForOperationEnd(*window_)) return nullptr;
    const auto previews = Previews();
    if (previews.size() != 1) return nullptr;
    // Active as the application sees it, which can come a little after its window.
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == previews[0]; })) {
      return nullptr;
    }
    return previews[0];
  }
  QList<PreviewWindow*> Previews() const { return window_->findChildren<PreviewWindow*>(); }
  static QAction* Action(PreviewWindow* preview, const char* name) {
    return preview->findChild<QAction*>(QLatin1String(name));
  }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<TSDIAppForm> window_;
};

void PreviewWindowTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  dialogs_ = std::make_unique<ScriptedDialogs>();
  window_ = std::make_unique<TSDIAppForm>(*dialogs_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void PreviewWindowTest::cleanup() {
  window_.reset();
  dialogs_.reset();
  dir_.reset();
}

void PreviewWindowTest::escapeAndCtrlWCloseThePreview() {
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    PreviewWindow* preview = Preview(kHbm);
    QVERIFY(preview != nullptr);
    QTest::keySequence(preview, keys);
    QTRY_VERIFY2(Previews().isEmpty(), qPrintable(keys.toString()));
    QVERIFY(window_->isVisible());  // the main window stays
    window_->findChild<QAction*>(QStringLiteral("FileClose1"))->trigger();
  }
}

void PreviewWindowTest::escapeEndsADragFirst() {
  PreviewWindow* preview = Preview(kHbm);
  QVERIFY(preview != nullptr);
  QWidget* viewport = preview->View()->viewport();
  const QPoint from = viewport->rect().center();
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(viewport, from + QPoint(60, 40));
  QTest::keyClick(preview->View(), Qt::Key_Escape);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 40));
  QVERIFY(!preview->Chart()->zoomed());
  QCOMPARE(Previews().size(), 1);
  // The next Esc closes it.
  QTest::keyClick(preview->View(), Qt::Key_Escape);
  QTRY_VERIFY(Previews().isEmpty());
}

void PreviewWindowTest::savesTheChartAsPng() {
  PreviewWindow* preview = Preview(kHbm);
  QVERIFY(preview != nullptr);
  const QString path = dir_->filePath(QStringLiteral("chart.png"));
  dialogs_->imageAnswers = {path, QString(), dir_->filePath(QStringLiteral("missing/chart.png"))};

  QTest::keySequence(preview, QKeySequence(Qt::CTRL | Qt::Key_S));
  QCOMPARE(dialogs_->proposedImageNames, QStringList{QStringLiteral("00012_ESD_HBM.png")});
  QImage saved;
  QVERIFY(saved.load(path, "PNG"));
  const QSize pixels = preview->View()->size() * preview->View()->devicePixelRatioF();
  QCOMPARE(saved.size(), pixels);
  QVERIFY(dialogs_->messages.empty());

  // Cancelled: nothing written; the next question starts at the last picture.
  QFile::remove(path);
  Action(preview, "PreviewSaveImage")->trigger();
  QCOMPARE(dialogs_->proposedImageNames.last(), path);
  QVERIFY(!QFileInfo::exists(path));

  // A folder that is not there: the write error, then the file and the reason.
  Action(preview, "PreviewSaveImage")->trigger();
  QCOMPARE(
      dialogs_->messages,
      (std::vector<ShownMessage>{{QStringLiteral("Error File Write\n%1: No such file or directory")
                                      .arg(dir_->filePath(QStringLiteral("missing/chart.png"))),
                                  MessageIcon::Error}}));
}

void PreviewWindowTest::copiesTheChartToTheClipboard() {
  PreviewWindow* preview = Preview(kHbm);
  QVERIFY(preview != nullptr);
  QApplication::clipboard()->clear();
  QTest::keySequence(preview, QKeySequence(Qt::CTRL | Qt::Key_C));
  const QImage copied = QApplication::clipboard()->image();
  QCOMPARE(copied.size(), preview->View()->size() * preview->View()->devicePixelRatioF());
  // The chart, not a blank: its lines' colours are in it.
  bool blue = false;
  for (int y = 0; y < copied.height() && !blue; y += 2) {
    for (int x = 0; x < copied.width() && !blue; x += 2) {
      const QColor c = copied.pixelColor(x, y);
      blue = c.blue() > 150 && c.red() < 80;
    }
  }
  QVERIFY(blue);
}

void PreviewWindowTest::logarithmicAxisFromTheMenu() {
  PreviewWindow* preview = Preview(kEirp);
  QVERIFY(preview != nullptr);
  QAction* log = Action(preview, "PreviewLogScale");
  // On at first: the values span more than three decades.
  QVERIFY(log->isEnabled());
  QVERIFY(log->isChecked());
  QVERIFY(preview->Chart()->logScale());
  QTest::keySequence(preview, QKeySequence(Qt::CTRL | Qt::Key_L));
  QVERIFY(!log->isChecked());
  QVERIFY(!preview->Chart()->logScale());
  preview->close();
  QTRY_VERIFY(Previews().isEmpty());

  // Decibels: no logarithmic axis to switch on.
  window_->findChild<QAction*>(QStringLiteral("FileClose1"))->trigger();
  preview = Preview(kRfDecibels);
  QVERIFY(preview != nullptr);
  log = Action(preview, "PreviewLogScale");
  QVERIFY(!log->isEnabled());
  QVERIFY(!log->isChecked());
  QVERIFY(log->toolTip().contains(QStringLiteral("decibels")));
}

void PreviewWindowTest::thresholdTypedCountsTheEventsAbove() {
  PreviewWindow* preview = Preview(kEirp);
  QVERIFY(preview != nullptr);
  auto* edit = preview->findChild<QLineEdit*>(QStringLiteral("PreviewThreshold"));
  QVERIFY(edit != nullptr);
  QVERIFY(preview->ThresholdCount().isEmpty());
  const QLocale before;
  const auto type = [&](const QLocale& locale, const QString& text) {
    QLocale::setDefault(locale);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QLocale::setDefault(before);
  };
  const QLocale german(QLocale::German, QLocale::Germany);
  const QLocale american(QLocale::English, QLocale::UnitedStates);
  // Peak 0.46, 2.3, 7.2 and 720 W; average 0.0046, 0.072, 0.23 and 0.72 W.
  // As the user's locale writes numbers.
  struct Typed {
    QLocale locale;
    QString text;
    std::optional<double> threshold;  // nothing: refused, the line kept
    QString count;
  };
  const Typed cases[] = {
      {german, QStringLiteral("0,5"), 0.5,
       QStringLiteral("Above the threshold 0.5 W: Peak 3 events, Average 1 event")},
      // A thousand, not 1.
      {american, QStringLiteral("1,000"), 1000,
       QStringLiteral("Above the threshold 1000 W: Peak 0 events, Average 0 events")},
      {american, QStringLiteral("1e-2"), 0.01,
       QStringLiteral("Above the threshold 0.01 W: Peak 4 events, Average 3 events")},
      {german, QStringLiteral("1.000,5"), 1000.5,
       QStringLiteral("Above the threshold 1000.5 W: Peak 0 events, Average 0 events")},
      {american, QStringLiteral("0,5"), std::nullopt, QStringLiteral("\"0,5\" is not a number")},
      {american, QStringLiteral("ten"), std::nullopt, QStringLiteral("\"ten\" is not a number")},
  };
  std::optional<double> shown;
  for (const Typed& c : cases) {
    type(c.locale, c.text);
    if (c.threshold) shown = c.threshold;
    QCOMPARE(preview->ThresholdCount(), c.count);
    QCOMPARE(preview->Chart()->threshold(), shown);
  }
  // Emptied (as its clear button does): no line, no count.
  edit->clear();
  QVERIFY(!preview->Chart()->threshold().has_value());
  QVERIFY(preview->ThresholdCount().isEmpty());
}

void PreviewWindowTest::statisticsFollowTheShownRange() {
  PreviewWindow* preview = Preview(kEirp);
  QVERIFY(preview != nullptr);
  const QString whole = preview->Statistics();
  QVERIFY2(whole.startsWith(QStringLiteral("Shown: events 1 to 4 (2026-06-02 11:00:00 to "
                                           "2026-06-02 11:06:00). Peak: lowest 0.464645, ")),
           qPrintable(whole));
  // Events 2 and 3 alone, two and four minutes in.
  korvan::chart::PreviewChart* chart = preview->Chart();
  const QPointF a = chart->PositionOf({11 * 3600 + 100, 1});
  const QPointF b = chart->PositionOf({11 * 3600 + 260, 1});
  chart->ZoomTo(QRectF(a, b).normalized(), Qt::Horizontal);
  QVERIFY2(preview->Statistics().startsWith(
               QStringLiteral("Shown: events 2 to 3 (2026-06-02 11:02:00 to 2026-06-02 11:04:00)")),
           qPrintable(preview->Statistics()));
  QTest::keyClick(preview, Qt::Key_Home);
  QCOMPARE(preview->Statistics(), whole);
}

KORVAN_GUI_TEST_MAIN(PreviewWindowTest)

#include "test_preview_window.moc"
