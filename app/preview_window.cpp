#include "app/preview_window.hpp"

#include <memory>

#include "export/exporter.hpp"

namespace korvan::app {

namespace {

QString NoteOf(const RecordSeries& series) {
  QString note = series.entries == 1 ? PreviewWindow::tr("1 event")
                                     : PreviewWindow::tr("%1 events").arg(series.entries);
  const std::size_t points = series.series[0].size();
  if (points < series.entries && series.count > 0) {
    note += PreviewWindow::tr(", each pixel column drawn as its lowest and highest value");
  }
  if (series.status == ExportStatus::CutShort || series.status == ExportStatus::ReadError) {
    ExportResult result;
    result.status = series.status;
    result.EventCount = series.EventCount;
    result.entriesPresent = series.entries;
    const std::string message = ExportMessage(result);
    note += QStringLiteral("; ") +
            QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
  }
  return note;
}

}  // namespace

PreviewWindow::PreviewWindow(const RecordSeries& series, std::int32_t listNumber, QWidget* parent)
    : QWidget(parent, Qt::Window),
      // The chart given at construction: a chart set later would orphan the view's own.
      view_(std::make_unique<chart::PreviewChart>(series, listNumber).release(), this),
      chart_(static_cast<chart::PreviewChart*>(view_.chart())) {
  setObjectName(QStringLiteral("PreviewWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Preview of record %1 (%2)")
                     .arg(listNumber, 5, 10, QLatin1Char('0'))
                     .arg(QString::fromUtf8(series.modeName.data(),
                                            static_cast<qsizetype>(series.modeName.size()))));
  view_.setRenderHint(QPainter::Antialiasing);
  note_.setText(NoteOf(series));
  note_.setObjectName(QStringLiteral("PreviewNote"));
  layout_.setContentsMargins(4, 4, 4, 4);
  layout_.addWidget(&view_, 1);
  layout_.addWidget(&note_);
  resize(kWidth, kHeight);
}

}  // namespace korvan::app
