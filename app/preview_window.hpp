// The preview of one record: its chart in a window of its own, with a line
// saying how much of the record it shows.
#pragma once

#include <cstdint>

#include <QChartView>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "chart/preview_chart.hpp"
#include "export/record_series.hpp"

namespace korvan::app {

class PreviewWindow final : public QWidget {
  Q_OBJECT

 public:
  // The pixel columns a preview window's chart starts with: how finely a
  // record is read for it.
  static constexpr int kWidth = 1000;
  static constexpr int kHeight = 560;

  PreviewWindow(const RecordSeries& series, std::int32_t listNumber, QWidget* parent = nullptr);

  chart::PreviewChart* Chart() const { return chart_; }
  // "20000000 events, each pixel column …", "Record cut short: …".
  QString Note() const { return note_.text(); }

 private:
  QVBoxLayout layout_{this};
  QChartView view_;
  QLabel note_{this};
  chart::PreviewChart* chart_;  // owned by view_
};

}  // namespace korvan::app
