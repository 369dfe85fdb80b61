// The two cursors of a record window's chart read out: where each stands
// (its event, time and value), the time and value from the first to the
// second, and the statistics of the events between them, counted in full
// as the Statistics tab counts a stretch.
#pragma once

#include <optional>

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "chart/preview_chart.hpp"
#include "export/statistics/record_statistics.hpp"

namespace korvan::app {

// "3 s", "27 min 58 s", "3 h 05 min 12 s", "2 d 03 h 05 min".
QString DurationText(double seconds);

class CursorPanel final : public QGroupBox {
  Q_OBJECT

 public:
  explicit CursorPanel(QWidget* parent = nullptr);

  // The cursors as they stand, without the statistics between them (asked
  // for, where both are set).
  void ShowCursors(const chart::PreviewChart& chart);
  // The statistics of the events from the one cursor to the other, once counted.
  void ShowBetween(const RecordStatistics& between);

  QString Text() const { return cursors_.text() + QLatin1Char('\n') + between_.text(); }

 private:
  QVBoxLayout layout_{this};
  QLabel cursors_;
  QLabel between_;
};

}  // namespace korvan::app
