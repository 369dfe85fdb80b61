// The progress windows' bar: progress over a maximum, both 64-bit, drawn as a
// bar on a white ground with the percentage done written in its middle.
#pragma once

#include <cstdint>

#include <QColor>
#include <QProgressBar>

namespace korvan::app {

class TCGauge final : public QProgressBar {
  Q_OBJECT

 public:
  explicit TCGauge(QWidget* parent = nullptr);

  void SetForeColor(const QColor& color);
  // A maximum of 0 (or below) is ignored: the range stays as it was, 0 to 100
  // at first. A maximum beyond the progress bar's int range is shown scaled.
  void SetMaxValue(std::int64_t maximum);
  // Shown as 0 below 0 and as the maximum above it.
  void SetProgress(std::int64_t value);

  QColor ForeColor() const { return foreColor_; }
  std::int64_t MaxValue() const { return maximum_; }
  std::int64_t ProgressValue() const { return progress_; }
  // Whole percent done, truncated.
  int PercentDone() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ShowProgress();

  QColor foreColor_ = Qt::black;
  std::int64_t maximum_ = 100;
  std::int64_t progress_ = 0;
  int shift_ = 0;  // the shown range is the true one shifted right by this
};

}  // namespace korvan::app
