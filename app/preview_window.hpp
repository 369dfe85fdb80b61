// The preview of one record: its chart in a window of its own, to zoom and pan,
// with a logarithmic value axis to switch on, a threshold to set and the
// statistics of the shown time range; its picture saved as PNG or copied.
#pragma once

#include <cstdint>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include "app/dialogs.hpp"
#include "chart/chart_view.hpp"
#include "chart/preview_chart.hpp"
#include "export/record_series.hpp"

namespace korvan::app {

class PreviewWindow final : public QMainWindow {
  Q_OBJECT

 public:
  // The pixel columns a preview window's chart starts with: how finely a
  // record is read for it.
  static constexpr int kWidth = 1000;
  static constexpr int kHeight = 560;

  PreviewWindow(const RecordSeries& series, std::int32_t listNumber, Dialogs& dialogs,
                QWidget* parent = nullptr);

  chart::PreviewChart* Chart() const { return view_->Chart(); }
  chart::ChartView* View() const { return view_; }
  // "20000000 events, each pixel column …", "Record cut short: …".
  QString Note() const { return note_.text(); }
  // The events of the shown time range, each series' lowest, highest and mean.
  QString Statistics() const { return statistics_.text(); }
  // How many events of the shown range lie above the threshold.
  QString ThresholdCount() const { return thresholdCount_.text(); }

  // The threshold typed: a number, or nothing to remove the line.
  void SetThresholdText(const QString& text);

 private:
  void CreateActions();
  void SaveImage();
  void CopyImage();
  void ThresholdEdited();
  void UpdateStatistics();

  Dialogs& dialogs_;
  QString imageName_;  // proposed for the picture
  std::optional<double> threshold_;

  QWidget central_;
  QVBoxLayout layout_{&central_};
  chart::ChartView* view_;  // a child of central_
  QLabel statistics_{&central_};
  QLabel thresholdCount_{&central_};
  QLabel note_{&central_};
  QToolBar tools_{this};
  QLineEdit thresholdEdit_;

  QAction SaveImage1{this};
  QAction Copy1{this};
  QAction LogScale1{this};
  QAction ResetZoom1{this};
  QAction Close1{this};
};

}  // namespace korvan::app
