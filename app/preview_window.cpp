#include "app/preview_window.hpp"

#include <cmath>
#include <memory>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QKeySequence>
#include <QMenuBar>

#include "app/message_text.hpp"
#include "app/typed_input.hpp"
#include "chart/range_statistics.hpp"
#include "export/export_message.hpp"
#include "recording/file_io.hpp"
#include "recording/messages.hpp"

namespace korvan::app {

namespace {

constexpr int kThresholdEditCharacters = 12;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString NoteOf(const RecordSeries& series) {
  const std::uint32_t entries = series.entries();
  QString note =
      entries == 1 ? PreviewWindow::tr("1 event") : PreviewWindow::tr("%1 events").arg(entries);
  const std::size_t points = series.series[0].size();
  if (points < entries && series.count > 0) {
    note += PreviewWindow::tr(", each pixel column drawn as its lowest and highest value");
  }
  // A stop shows no preview; what else did not come out whole says so.
  if (const std::string message = ExportMessage(series.result); !message.empty()) {
    note += QStringLiteral("; ") + FromUtf8(message);
  }
  return note;
}

QString Number(double v) {
  return QString::number(v, 'g', 6);
}

// "Peak: lowest 1.2, highest 3.4, mean 2.1 V/m (3 overflows, not in the mean)".
QString SeriesLine(const QString& name, const chart::SeriesStatistics& s, const QString& unit) {
  QString line = name + QStringLiteral(": ");
  if (s.numbers == 0) {
    line += PreviewWindow::tr("no number");
  } else {
    line += PreviewWindow::tr("lowest %1, highest %2, mean %3 %4")
                .arg(Number(s.lowest), Number(s.highest), Number(s.mean), unit)
                .trimmed();
  }
  QStringList others;
  if (s.overflows > 0)
    others.append(PreviewWindow::tr("%1 overflows").arg(GroupedCount(s.overflows)));
  if (s.infinite > 0)
    others.append(PreviewWindow::tr("%1 beyond a float").arg(GroupedCount(s.infinite)));
  if (s.empty > 0) others.append(PreviewWindow::tr("%1 empty").arg(GroupedCount(s.empty)));
  if (!others.isEmpty()) {
    line += PreviewWindow::tr(" (%1, not in these)").arg(others.join(QStringLiteral(", ")));
  }
  return line;
}

QString CountText(const chart::EventCount& n) {
  if (n.exact())
    return n.least == 1 ? PreviewWindow::tr("1 event")
                        : PreviewWindow::tr("%1 events").arg(GroupedCount(n.least));
  return PreviewWindow::tr("%1 to %2 events").arg(GroupedCount(n.least), GroupedCount(n.most));
}

}  // namespace

PreviewWindow::PreviewWindow(const RecordSeries& series, std::int32_t listNumber, Dialogs& dialogs,
                             QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      dialogs_(dialogs),
      imageName_(QStringLiteral("%1_%2.png")
                     .arg(listNumber, 5, 10, QLatin1Char('0'))
                     .arg(FromUtf8(series.modeName))),
      view_(new chart::ChartView(std::make_unique<chart::PreviewChart>(series, listNumber),
                                 &central_)) {
  setObjectName(QStringLiteral("PreviewWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Preview of record %1 (%2)")
                     .arg(listNumber, 5, 10, QLatin1Char('0'))
                     .arg(FromUtf8(series.modeName)));
  view_->setObjectName(QStringLiteral("PreviewChart"));
  note_.setText(NoteOf(series));
  note_.setObjectName(QStringLiteral("PreviewNote"));
  note_.setWordWrap(true);
  statistics_.setObjectName(QStringLiteral("PreviewStatistics"));
  statistics_.setWordWrap(true);
  statistics_.setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout_.setContentsMargins(4, 4, 4, 4);
  thresholdCount_.setObjectName(QStringLiteral("PreviewThresholdCount"));
  thresholdCount_.setWordWrap(true);
  layout_.addWidget(view_, 1);
  layout_.addWidget(&statistics_);
  layout_.addWidget(&thresholdCount_);
  layout_.addWidget(&note_);
  setCentralWidget(&central_);

  CreateActions();
  connect(Chart(), &chart::PreviewChart::ShownRangeChanged, this, &PreviewWindow::UpdateStatistics);
  UpdateStatistics();
  resize(kWidth, kHeight);
  view_->setFocus();
}

void PreviewWindow::CreateActions() {
  SaveImage1.setObjectName(QStringLiteral("PreviewSaveImage"));
  SaveImage1.setText(tr("Save chart as PNG..."));
  SaveImage1.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  SaveImage1.setStatusTip(tr("Save the chart as it is shown into a PNG picture"));
  connect(&SaveImage1, &QAction::triggered, this, &PreviewWindow::SaveImage);

  Copy1.setObjectName(QStringLiteral("PreviewCopy"));
  Copy1.setText(tr("Copy"));
  Copy1.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  Copy1.setStatusTip(tr("Copy the chart as it is shown to the clipboard"));
  connect(&Copy1, &QAction::triggered, this, &PreviewWindow::CopyImage);

  chart::PreviewChart* chart = Chart();
  LogScale1.setObjectName(QStringLiteral("PreviewLogScale"));
  LogScale1.setText(tr("&Logarithmic value axis"));
  LogScale1.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  LogScale1.setCheckable(true);
  LogScale1.setChecked(chart->logScale());
  LogScale1.setEnabled(chart->logScaleOffered());
  const std::string& unit = chart->record().unit;
  LogScale1.setToolTip(chart->logScaleOffered() ? tr("Values in decades")
                       : chart::IsDecibelUnit(unit)
                           ? tr("The values are in decibels, a logarithm already")
                           : tr("No value lies above zero"));
  LogScale1.setStatusTip(LogScale1.toolTip());
  connect(&LogScale1, &QAction::toggled, chart, &chart::PreviewChart::SetLogScale);

  ResetZoom1.setObjectName(QStringLiteral("PreviewResetZoom"));
  ResetZoom1.setText(tr("&Reset zoom"));
  ResetZoom1.setShortcut(QKeySequence(Qt::Key_Home));
  ResetZoom1.setStatusTip(tr("Show the whole record"));
  connect(&ResetZoom1, &QAction::triggered, chart, &chart::PreviewChart::ResetZoom);

  Close1.setObjectName(QStringLiteral("PreviewClose"));
  Close1.setText(tr("&Close"));
  Close1.setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
  connect(&Close1, &QAction::triggered, this, &QWidget::close);

  QMenu* menu = menuBar()->addMenu(tr("&Chart"));
  menu->addAction(&SaveImage1);
  menu->addAction(&Copy1);
  menu->addSeparator();
  menu->addAction(&LogScale1);
  menu->addAction(&ResetZoom1);
  menu->addSeparator();
  menu->addAction(&Close1);
  // The chart's own menu on a right click.
  view_->setContextMenuPolicy(Qt::ActionsContextMenu);
  view_->addActions({&SaveImage1, &Copy1, &LogScale1, &ResetZoom1});

  tools_.setObjectName(QStringLiteral("PreviewTools"));
  tools_.setMovable(false);
  tools_.setFloatable(false);
  tools_.setToolButtonStyle(Qt::ToolButtonTextOnly);
  tools_.addAction(&LogScale1);
  tools_.addAction(&ResetZoom1);
  tools_.addSeparator();
  auto* thresholdLabel = new QLabel(tr("&Threshold:"), &tools_);
  tools_.addWidget(thresholdLabel);
  thresholdEdit_.setObjectName(QStringLiteral("PreviewThreshold"));
  thresholdEdit_.setPlaceholderText(tr("none"));
  thresholdEdit_.setToolTip(
      tr("A value in %1: its line is drawn, and the events above it counted").arg(FromUtf8(unit)));
  thresholdEdit_.setClearButtonEnabled(true);
  thresholdEdit_.setMaximumWidth(thresholdEdit_.fontMetrics().averageCharWidth() *
                                 (kThresholdEditCharacters + 6));
  thresholdLabel->setBuddy(&thresholdEdit_);
  tools_.addWidget(&thresholdEdit_);
  tools_.addWidget(new QLabel(FromUtf8(unit), &tools_));
  addToolBar(Qt::TopToolBarArea, &tools_);
  connect(&thresholdEdit_, &QLineEdit::editingFinished, this, &PreviewWindow::ThresholdEdited);
  // The clear button removes the line at once.
  connect(&thresholdEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text.isEmpty() && threshold_) ThresholdEdited();
  });
}

void PreviewWindow::SetThresholdText(const QString& text) {
  thresholdEdit_.setText(text);
  ThresholdEdited();
}

void PreviewWindow::ThresholdEdited() {
  // A number as the user's locale writes it: "1,000" is a thousand in en-US.
  const QString text = thresholdEdit_.text().trimmed();
  const std::optional<double> value = ReadTypedNumber(text);
  if (!text.isEmpty() && !value) {
    thresholdCount_.setText(tr("\"%1\" is not a number").arg(thresholdEdit_.text()));
    thresholdCount_.show();
    return;
  }
  threshold_ = value;
  Chart()->SetThreshold(threshold_);
  UpdateStatistics();
}

void PreviewWindow::UpdateStatistics() {
  const chart::PreviewChart* chart = Chart();
  const RecordSeries& record = chart->record();
  const chart::Range shown = chart->timeView().shown();
  const chart::RangeStatistics s = chart::StatisticsOf(record, shown);
  const QString unit = FromUtf8(record.unit);
  if (s.events == 0) {
    statistics_.setText(record.count == 0 ? QString() : tr("No event in the shown time range"));
  } else {
    QString text = tr("Shown: events %1 to %2 (%3 to %4)")
                       .arg(GroupedCount(s.firstEvent), GroupedCount(s.lastEvent),
                            chart::EventTimeText(s.firstSeconds, record.date),
                            chart::EventTimeText(s.lastSeconds, record.date));
    if (s.wholeColumns && chart->timeView().zoomed()) {
      text += tr(", the whole pixel columns the range touches");
    }
    for (std::size_t c = 0; c < record.count; ++c) {
      text += (c == 0 ? QStringLiteral(". ") : QStringLiteral("; ")) +
              SeriesLine(chart::PreviewChart::ColumnName(c, record.count), s.series[c], unit);
    }
    statistics_.setText(text);
  }
  thresholdCount_.setVisible(threshold_.has_value());
  if (!threshold_) {
    thresholdCount_.clear();
    return;
  }
  QStringList counts;
  for (std::size_t c = 0; c < record.count; ++c) {
    const chart::EventCount n = chart::EventsAbove(record, c, *threshold_, shown);
    counts.append(
        record.count > 1
            ? tr("%1 %2").arg(chart::PreviewChart::ColumnName(c, record.count), CountText(n))
            : CountText(n));
  }
  thresholdCount_.setText(tr("Above the threshold %1 %2: %3")
                              .arg(Number(*threshold_), unit, counts.join(QStringLiteral(", "))));
}

void PreviewWindow::SaveImage() {
  const std::optional<QString> path = dialogs_.AskImagePath(this, imageName_);
  if (!path) return;
  // Encoded first, then written through the file layer, which tells why a
  // write failed.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  view_->Picture().save(&buffer, "PNG");
  std::error_code error;
  const std::filesystem::path name(QFile::encodeName(*path).toStdString());
  std::unique_ptr<OutputFile> file = LocalFileSystem().Create(name, error);
  if (file != nullptr) {
    // Closed whatever the write did; the first failure's reason is kept.
    const bool written =
        file->Write(std::span<const char>(png.constData(), static_cast<std::size_t>(png.size())));
    if (!written) error = file->LastError();
    const bool closed = file->Close();
    if (written && !closed) error = file->LastError();
    if ((!written || !closed) && !error) error = std::make_error_code(std::errc::io_error);
  }
  if (file == nullptr || error) {
    dialogs_.ShowMessage(this, FailureText(messages::kErrorFileWrite, *path, error),
                         MessageIcon::Error);
    return;
  }
  imageName_ = *path;  // the next picture starts beside it
}

void PreviewWindow::CopyImage() {
  QApplication::clipboard()->setImage(view_->Picture());
}

}  // namespace korvan::app
