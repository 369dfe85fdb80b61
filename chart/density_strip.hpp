// The density trace under a dense record's chart: the events per minute or
// per hour of the times the chart shows, as bars under their times, the
// highest rate written beside them.
#pragma once

#include <QWidget>

#include "chart/chart_view.hpp"
#include "chart/event_density.hpp"

namespace korvan::chart {

class DensityStrip final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 46;

  // Under `view`, which outlives it.
  explicit DensityStrip(ChartView& view, QWidget* parent = nullptr);

  // The density drawn, and its rate's words ("events per minute").
  const EventDensity& density() const { return density_; }
  QString RateText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Recount();

  ChartView& view_;
  EventDensity density_;
};

}  // namespace korvan::chart
