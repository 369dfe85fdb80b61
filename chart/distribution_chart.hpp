// How a record's values are spread, as a chart: the histogram of its numbers,
// or its exceedance curve (the events at or above each value), a series per
// value column. The values lie across in the record's unit, labelled with SI
// prefixes as the record's chart labels them, on a logarithmic axis where they
// span more than three decades; the counts up, in the user's locale, by
// decades for the curve, whose counts span from one event to all.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <QChart>
#include <QSizeF>
#include <QStringList>

#include "chart/si_prefix.hpp"
#include "chart/view_range.hpp"
#include "export/views/value_distribution.hpp"

class QCategoryAxis;

namespace korvan::chart {

class DistributionChart final : public QChart {
  Q_OBJECT

 public:
  enum class Kind { Histogram, Exceedance };
  // The distributions of the value columns (DistributionOf), `count` of them.
  DistributionChart(Kind kind, const std::array<std::vector<ValueCount>, 2>& values,
                    std::size_t count, const std::string& unit);

  Kind kind() const { return kind_; }
  bool logValues() const { return log_; }
  // The value axis's labels as they stand, left to right.
  const QStringList& valueLabels() const { return labels_; }
  // The counts' labels, bottom up.
  const QStringList& countLabels() const { return countLabels_; }
  // Whether there is anything to draw.
  bool empty() const { return range_.high <= range_.low; }

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  void Relabel();
  void RelabelCounts(double height);

  Kind kind_;
  std::size_t count_ = 0;  // value columns
  LabelUnit unit_;
  bool log_ = false;
  Range range_{0, 0};                   // of the values, their logarithms on a logarithmic axis
  QCategoryAxis* valueAxis_ = nullptr;  // owned by the chart
  QCategoryAxis* countAxis_ = nullptr;  // owned by the chart
  double most_ = 1;                     // the largest count
  QStringList countLabels_;
  QStringList labels_;
  QSizeF labelledSize_{-1, -1};
};

}  // namespace korvan::chart
