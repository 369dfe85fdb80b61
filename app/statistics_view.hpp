// A record window's statistics of the record and of the shown time range side
// by side: the events and when they happened, per value column (the value, or
// the peak and the average) the value statistics every output gives, from
// their table (the numbers, overflows, infinite values and none, the least and
// largest with their events, the mean), the median and 90th and 99th
// percentile, the events at or above each threshold, per shift and per hour
// of the day, per calendar day and per shift of each day, the hours' and
// shifts' shares also as bars; in tabs beside the table the record's values
// as a histogram and as an exceedance curve (the events at or above each value).
// Above them the thresholds and shifts they count, typed as the user's locale
// writes numbers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include "chart/distribution_chart.hpp"
#include "export/statistics/record_statistics.hpp"
#include "export/statistics/statistics_options.hpp"
#include "export/views/value_distribution.hpp"

class QTabWidget;

namespace korvan::app {

// The share of events per hour of the day and per shift, of the record and
// of the shown range, as bars beside each other.
class StatisticsBars final : public QWidget {
  Q_OBJECT

 public:
  explicit StatisticsBars(QWidget* parent = nullptr);

  struct Group {
    QString label;  // "09", "06:00"
    QString name;   // "09:00–10:00", in the tooltip
    std::uint64_t record = 0;
    std::uint64_t shown = 0;
  };
  // The hours and the shifts; `withShown`: the shown range's bars beside the record's.
  void SetGroups(std::vector<Group> hours, std::vector<Group> shifts, bool withShown);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Plot {
    QString title;
    const std::vector<Group>* groups;
    QRectF area;
  };
  std::vector<Plot> Plots() const;
  void PaintKey(QPainter& p) const;

  std::vector<Group> hours_;
  std::vector<Group> shifts_;
  bool withShown_ = false;
};

class StatisticsView final : public QGroupBox {
  Q_OBJECT

 public:
  // unit: the record's, which a threshold typed as a bare number is in.
  StatisticsView(std::string unit, const StatisticsOptions& options, QWidget* parent = nullptr);

  const StatisticsOptions& options() const { return options_; }
  // Options changed elsewhere (the toolbar's threshold): shown as typed, not
  // announced again.
  void SetOptions(const StatisticsOptions& options);

  // The record's statistics, once counted; nothing while they are.
  void SetRecord(const RecordStatistics* record);
  // The shown range's: nothing with `reading` while they are counted; nothing
  // without it where the whole record is shown (the record's are its).
  void SetShown(const RecordStatistics* shown, bool reading);

  // The text of a row's cell (column 1: the record, 2: the shown range) in a
  // section ("Events", "Peak (W)", "Per shift", "Per hour of the day"); a null
  // string where there is no such row.
  QString Cell(const QString& section, const QString& row, int column) const;
  // What is said below the inputs: a typing error, or thresholds not applied.
  QString Note() const { return note_.text(); }
  QTreeWidget* Table() { return &tree_; }
  StatisticsBars* Bars() { return &bars_; }

  // The record's values (DistributionOf each value column, `count` of them):
  // their histogram and exceedance curve, in tabs beside the table's.
  void SetDistribution(const std::array<std::vector<ValueCount>, 2>& values, std::size_t count);
  chart::DistributionChart* Histogram() const { return histogram_; }
  chart::DistributionChart* Exceedance() const { return exceedance_; }
  // The table's tabs: the table, the histogram and the exceedance curve.
  QTabWidget* TableTabs() const { return tableTabs_; }

 signals:
  // New thresholds or shifts were typed and read.
  void OptionsChanged(const StatisticsOptions& options);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Edited();
  void Fill();
  void FitTable();

  std::string unit_;
  StatisticsOptions options_;
  std::optional<RecordStatistics> record_;
  std::optional<RecordStatistics> shown_;
  bool shownReading_ = false;
  bool zoomed_ = false;
  QString error_;  // the last typing error, until the next reading

  QLineEdit thresholds_;
  QLineEdit shifts_;
  QLabel note_;
  QTreeWidget tree_;
  StatisticsBars bars_;
  QTabWidget* tableTabs_;  // a child of the view
  // The charts of the views in tableTabs_ (each owns its own), once set.
  chart::DistributionChart* histogram_ = nullptr;
  chart::DistributionChart* exceedance_ = nullptr;
};

}  // namespace korvan::app
