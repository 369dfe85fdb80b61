#include "app/statistics_view.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <QChartView>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/message_text.hpp"
#include "app/typed_input.hpp"
#include "chart/si_prefix.hpp"
#include "export/statistics/statistics_output.hpp"
#include "export/statistics/value_statistics.hpp"

namespace korvan::app {

namespace {

const QColor kRecordBar(0x9D, 0xB7, 0xDD);
const QColor kShownBar(0x1F, 0x4E, 0x9A);
const QColor kAxis(0xA0, 0xA0, 0xA0);
constexpr int kDigits = 6;
constexpr int kBarsWidth = 250;

// A chart in the table's place asks for the table's room: a chart view would
// ask for its scene's, and take the bars' width.
class DistributionView final : public QChartView {
 public:
  DistributionView(QChart* chart, const QWidget& table, QWidget* parent)
      : QChartView(chart, parent), table_(table) {}
  QSize sizeHint() const override { return table_.sizeHint(); }
  QSize minimumSizeHint() const override { return table_.minimumSizeHint(); }

 private:
  const QWidget& table_;
};
// The lines of text a plot of bars needs at least: its title, the bars, their labels.
constexpr double kPlotLines = 4.5;

QString Tr(const char* text) {
  return QCoreApplication::translate("StatisticsView", text);
}

QString Dash() {
  return QStringLiteral("\u2013");
}

// A value in the record's unit with an SI prefix, as the chart labels it:
// "464.645 mW", "40.5 dBµV/m"; an overflow above its limit, ">20 V/m".
QString ValueCell(const ColumnValue& v, const std::string& unit) {
  const chart::LabelUnit label = chart::LabelUnitOf(unit);
  switch (v.state) {
    case ColumnValue::State::Number:
      return chart::SiText(v.value, label, kDigits);
    case ColumnValue::State::Overflow:
      return QLatin1Char('>') + chart::SiText(v.value, label, kDigits);
    case ColumnValue::State::Infinite:
      return (v.value < 0 ? QStringLiteral("-inf ") : QStringLiteral("inf ")) + FromCore(unit);
    case ColumnValue::State::None:
      break;
  }
  return Dash();
}

// "#7  2025-03-14 09:05:30": the event and when it happened.
QString MomentCell(const EventMoment& m, const RecordStatistics& s) {
  if (m.event == 0) return Dash();
  return QStringLiteral("#%1  %2").arg(GroupedCount(m.event), FromCore(MomentText(m, s)));
}

QString QuantityTitle(std::string_view quantity, const std::string& unit) {
  QString title = FromCore(quantity);
  if (!title.isEmpty()) title[0] = title[0].toUpper();
  return unit.empty() ? title : QStringLiteral("%1 (%2)").arg(title, FromCore(unit));
}

// A value statistic's label as the window's rows say it, "least" as "Least",
// the source text it is translated from.
QString StatisticLabel(std::string_view label) {
  std::string text(label);
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return Tr(text.c_str());
}

QString ShiftSpan(const std::vector<std::int32_t>& shifts, std::size_t i) {
  const std::int32_t end = shifts[(i + 1) % shifts.size()];
  return QStringLiteral("%1\u2013%2").arg(FromCore(ShiftName(shifts[i])), FromCore(ShiftName(end)));
}

QString HourSpan(std::size_t h) {
  return QStringLiteral("%1:00\u2013%2:00")
      .arg(h, 2, 10, QLatin1Char('0'))
      .arg((h + 1) % 24, 2, 10, QLatin1Char('0'));
}

// "2025-03-14", the day `day` days after the record's start day ("+3d" past
// the last calendar day).
QString DayLabel(const RecordStatistics& s, std::int64_t day) {
  const auto date = s.Day(day);
  return date ? FromCore(DateText(*date)) : QStringLiteral("+%1d").arg(day);
}

// "201 more days": the days a table lists no more.
QString MoreDays(std::uint64_t days) {
  return days == 1 ? Tr("1 more day") : Tr("%1 more days").arg(GroupedCount(days));
}

// The events counted, and those at or above each threshold of each value
// column, as the section's title says: "1,234 (12 | 3; 40 | 9)" for two
// thresholds of the peak and the average.
QString CountsText(const EventCounts& counts, const RecordStatistics& r) {
  QString text = GroupedCount(counts.events);
  const std::size_t thresholds = r.applied.size();
  if (thresholds == 0 || r.columns.empty()) return text;
  QStringList at;
  for (std::size_t t = 0; t < thresholds; ++t) {
    QStringList columns;
    for (std::size_t c = 0; c < r.columns.size(); ++c) {
      const std::size_t i = c * thresholds + t;
      columns.append(i < counts.atOrAbove.size() ? GroupedCount(counts.atOrAbove[i]) : Dash());
    }
    at.append(columns.join(QStringLiteral(" | ")));
  }
  return text + QStringLiteral(" (") + at.join(QStringLiteral("; ")) + QLatin1Char(')');
}

// "Per day", and with thresholds what its cells count: "Per day: events
// (peak | average at or above 140 dBµV/m; 120 dBµV/m)".
QString CountsTitle(const QString& title, const RecordStatistics& r) {
  if (r.applied.empty() || r.columns.empty()) return title;
  QStringList thresholds;
  for (const Threshold& t : r.applied) thresholds.append(ThresholdText(t));
  QStringList columns;
  for (const ColumnStatistics& c : r.columns) columns.append(FromCore(c.quantity));
  return Tr("%1: events (%2 at or above %3)")
      .arg(title, columns.join(QStringLiteral(" | ")), thresholds.join(QStringLiteral("; ")));
}

// One row of the table: its label and a cell per statistics shown, made of
// each the same way.
struct Row {
  QString label;
  std::function<QString(const RecordStatistics&)> cell;
};

struct Section {
  QString title;
  std::vector<Row> rows;
  bool expanded = true;
};

QString Count(std::uint64_t n) {
  return GroupedCount(n);
}

std::vector<Section> SectionsOf(const RecordStatistics& s) {
  std::vector<Section> sections;
  Section events{Tr("Events"), {}};
  events.rows.push_back({Tr("Events"), [](const RecordStatistics& r) { return Count(r.events); }});
  events.rows.push_back(
      {Tr("First"), [](const RecordStatistics& r) { return MomentCell(r.first, r); }});
  events.rows.push_back(
      {Tr("Last"), [](const RecordStatistics& r) { return MomentCell(r.last, r); }});
  events.rows.push_back({Tr("Span"), [](const RecordStatistics& r) {
                           const auto span = r.span();
                           return span ? FromCore(SpanText(*span)) : Dash();
                         }});
  events.rows.push_back(
      {Tr("Without a time of day"), [](const RecordStatistics& r) { return Count(r.untimed); }});
  sections.push_back(std::move(events));

  for (std::size_t c = 0; c < s.columns.size(); ++c) {
    Section column{QuantityTitle(s.columns[c].quantity, s.unit), {}};
    const auto add = [&](const QString& label, auto of) {
      column.rows.push_back({label, [c, of](const RecordStatistics& r) {
                               return c < r.columns.size() ? of(r, r.columns[c]) : Dash();
                             }});
    };
    using Stats = const RecordStatistics&;
    using Column = const ColumnStatistics&;
    // The value statistics every output gives, with the event of a value
    // that has one in a row of its own; then the window's percentiles.
    for (const ValueStatistic& statistic : kValueStatistics) {
      const QString label = StatisticLabel(statistic.label);
      if (statistic.count != nullptr) {
        add(label, [count = statistic.count](Stats, Column v) { return Count(count(v)); });
        continue;
      }
      const auto value = statistic.value;
      add(label, [value](Stats r, Column v) { return ValueCell(value(v).value, r.unit); });
      if (statistic.withEvent) {
        add(Tr("%1 at").arg(label),
            [value](Stats r, Column v) { return MomentCell(value(v).at, r); });
      }
    }
    add(Tr("Median"), [](Stats r, Column v) { return ValueCell(v.median, r.unit); });
    add(Tr("90th percentile"), [](Stats r, Column v) { return ValueCell(v.p90, r.unit); });
    add(Tr("99th percentile"), [](Stats r, Column v) { return ValueCell(v.p99, r.unit); });
    for (std::size_t t = 0; t < s.applied.size(); ++t) {
      add(Tr("At or above %1").arg(ThresholdText(s.applied[t])),
          [t](Stats, Column v) { return t < v.atOrAbove.size() ? Count(v.atOrAbove[t]) : Dash(); });
    }
    sections.push_back(std::move(column));
  }
  if (s.columns.empty()) return sections;

  Section shifts{Tr("Per shift"), {}};
  for (std::size_t i = 0; i < s.shifts.size(); ++i) {
    shifts.rows.push_back({ShiftSpan(s.shifts, i), [i](const RecordStatistics& r) {
                             return i < r.shiftTotals.size() ? Count(r.shiftTotals[i].events)
                                                             : Dash();
                           }});
  }
  sections.push_back(std::move(shifts));
  Section hours{Tr("Per hour of the day"), {}, false};
  for (std::size_t h = 0; h < 24; ++h) {
    hours.rows.push_back(
        {HourSpan(h), [h](const RecordStatistics& r) { return Count(r.hours[h].events); }});
  }
  sections.push_back(std::move(hours));
  // The calendar days, as korvan-convert stats lists them: the first of them
  // up to its cap, the days after them together.
  if (!s.date) return sections;
  Section days{CountsTitle(Tr("Per day"), s), {}, false};
  for (const DayCounts& d : s.days) {
    days.rows.push_back({DayLabel(s, d.day), [day = d.day](const RecordStatistics& r) {
                           const auto at = std::find_if(
                               r.days.begin(), r.days.end(),
                               [day](const DayCounts& other) { return other.day == day; });
                           return at != r.days.end() ? CountsText(at->counts, r) : Count(0);
                         }});
  }
  if (s.moreDays.days > 0) {
    days.rows.push_back({MoreDays(s.moreDays.days), [](const RecordStatistics& r) {
                           return r.moreDays.days > 0 ? CountsText(r.moreDays.counts, r) : Dash();
                         }});
  }
  sections.push_back(std::move(days));
  Section shiftDays{CountsTitle(Tr("Per shift of each day"), s), {}, false};
  for (const ShiftCounts& d : s.shiftDays) {
    const QString label = DayLabel(s, d.day) + QLatin1Char(' ') +
                          (d.shift < s.shifts.size() ? ShiftSpan(s.shifts, d.shift) : Dash());
    shiftDays.rows.push_back(
        {label, [day = d.day, shift = d.shift](const RecordStatistics& r) {
           const auto at = std::find_if(
               r.shiftDays.begin(), r.shiftDays.end(),
               [&](const ShiftCounts& other) { return other.day == day && other.shift == shift; });
           return at != r.shiftDays.end() ? CountsText(at->counts, r) : Count(0);
         }});
  }
  if (s.moreShiftDays.days > 0) {
    shiftDays.rows.push_back({MoreDays(s.moreShiftDays.days), [](const RecordStatistics& r) {
                                return r.moreShiftDays.days > 0
                                           ? CountsText(r.moreShiftDays.counts, r)
                                           : Dash();
                              }});
  }
  sections.push_back(std::move(shiftDays));
  return sections;
}

}  // namespace

StatisticsBars::StatisticsBars(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StatisticsBars"));
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void StatisticsBars::SetGroups(std::vector<Group> hours, std::vector<Group> shifts,
                               bool withShown) {
  hours_ = std::move(hours);
  shifts_ = std::move(shifts);
  withShown_ = withShown;
  update();
}

QSize StatisticsBars::sizeHint() const {
  return {kBarsWidth, 12 * fontMetrics().height()};
}

// Of little height on a small screen, where the chart needs it more.
QSize StatisticsBars::minimumSizeHint() const {
  return {kBarsWidth * 2 / 3, 4 * fontMetrics().height()};
}

std::vector<StatisticsBars::Plot> StatisticsBars::Plots() const {
  // The hours above the shifts, the key below them; where the height holds
  // no more, the hours alone, or nothing.
  const double line = QFontMetricsF(font()).height();
  const QRectF all = QRectF(rect()).adjusted(2, 2, -2, -2 - line * 1.3);
  const QString hours = Tr("Share of the events per hour");
  if (all.height() < kPlotLines * line) return {};
  if (all.height() < 2 * kPlotLines * line) return {Plot{hours, &hours_, all}};
  const double split = all.height() * 0.55;
  return {Plot{hours, &hours_, QRectF(all.left(), all.top(), all.width(), split - 6)},
          Plot{Tr("Per shift"), &shifts_,
               QRectF(all.left(), all.top() + split, all.width(), all.height() - split)}};
}

void StatisticsBars::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  std::uint64_t recordTotal = 0;
  std::uint64_t shownTotal = 0;
  for (const Group& g : hours_) {
    recordTotal += g.record;
    shownTotal += g.shown;
  }
  const auto share = [](std::uint64_t n, std::uint64_t total) {
    return total == 0 ? 0.0 : static_cast<double>(n) / static_cast<double>(total);
  };
  for (const Plot& plot : Plots()) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(plot.area.left(), plot.area.top(), plot.area.width(), line),
               Qt::AlignLeft | Qt::AlignVCenter, plot.title);
    const std::vector<Group>& groups = *plot.groups;
    if (groups.empty()) continue;
    // Shares of each one's events, so that the record's and a short range's compare.
    double most = 0;
    for (const Group& g : groups) {
      most = std::max(most, share(g.record, recordTotal));
      if (withShown_) most = std::max(most, share(g.shown, shownTotal));
    }
    const QString top = most > 0 ? QStringLiteral("%1 %").arg(most * 100, 0, 'f', 0) : QString();
    p.drawText(QRectF(plot.area.left(), plot.area.top(), plot.area.width(), line),
               Qt::AlignRight | Qt::AlignVCenter, top);
    const QRectF bars(plot.area.left(), plot.area.top() + line * 1.2, plot.area.width(),
                      plot.area.height() - line * 2.4);
    p.setPen(kAxis);
    p.drawLine(bars.bottomLeft(), bars.bottomRight());
    const double step = bars.width() / static_cast<double>(groups.size());
    const int labelEvery = groups.size() > 12 ? 3 : 1;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const double x = bars.left() + step * static_cast<double>(i);
      const auto bar = [&](double part, double from, double width) {
        const double h = most > 0 ? bars.height() * part / most : 0;
        return QRectF(x + step * from, bars.bottom() - h, step * width, h);
      };
      if (withShown_) {
        p.fillRect(bar(share(groups[i].record, recordTotal), 0.1, 0.4), kRecordBar);
        p.fillRect(bar(share(groups[i].shown, shownTotal), 0.5, 0.4), kShownBar);
      } else {
        p.fillRect(bar(share(groups[i].record, recordTotal), 0.15, 0.7), kRecordBar);
      }
      if (i % static_cast<std::size_t>(labelEvery) == 0) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRectF(x - step, bars.bottom() + 1, 3 * step, line), Qt::AlignHCenter,
                   groups[i].label);
      }
    }
  }
  if (!hours_.empty() && !Plots().empty()) PaintKey(p);
}

void StatisticsBars::PaintKey(QPainter& p) const {
  const QFontMetricsF metrics(font());
  const double line = metrics.height();
  double x = 4;
  const double y = height() - line - 2;
  const auto key = [&](const QColor& colour, const QString& text) {
    p.fillRect(QRectF(x, y + line * 0.2, line * 0.6, line * 0.6), colour);
    x += line * 0.9;
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(x, y, metrics.horizontalAdvance(text) + 2, line), Qt::AlignVCenter, text);
    x += metrics.horizontalAdvance(text) + line;
  };
  key(kRecordBar, Tr("record"));
  if (withShown_) key(kShownBar, Tr("shown range"));
}

bool StatisticsBars::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  for (const Plot& plot : Plots()) {
    const std::vector<Group>& groups = *plot.groups;
    if (groups.empty() || !plot.area.contains(help->pos())) continue;
    const double step = plot.area.width() / static_cast<double>(groups.size());
    const auto i = static_cast<std::size_t>(std::clamp(
        (help->pos().x() - plot.area.left()) / step, 0.0, static_cast<double>(groups.size() - 1)));
    QString text = Tr("%1: %2 events of the record").arg(groups[i].name, Count(groups[i].record));
    if (withShown_) text += Tr(", %1 of the shown range").arg(Count(groups[i].shown));
    QToolTip::showText(help->globalPos(), text, this);
    return true;
  }
  QToolTip::hideText();
  event->ignore();
  return true;
}

StatisticsView::StatisticsView(std::string unit, const StatisticsOptions& options, QWidget* parent)
    : QGroupBox(parent), unit_(std::move(unit)), options_(options) {
  setObjectName(QStringLiteral("StatisticsView"));
  // A tab of its own, which names it.
  setFlat(true);
  // The table at the tab's full height; beside it what it counts and the bars.
  auto* columns = new QHBoxLayout(this);
  auto* side = new QVBoxLayout;
  auto* inputs = new QVBoxLayout;
  inputs->setSpacing(2);
  auto* thresholdsLabel = new QLabel(Tr("Co&unt at or above:"), this);
  thresholdsLabel->setBuddy(&thresholds_);
  auto* shiftsLabel = new QLabel(Tr("Shi&fts begin at:"), this);
  shiftsLabel->setBuddy(&shifts_);
  thresholds_.setObjectName(QStringLiteral("StatisticsThresholds"));
  thresholds_.setPlaceholderText(Tr("none, or such as 100 %1").arg(FromCore(unit_)));
  thresholds_.setToolTip(Tr("Count the events at or above each threshold: a number and its unit "
                            "(a number alone is in %1), several separated by ;")
                             .arg(FromCore(unit_)));
  thresholds_.setClearButtonEnabled(true);
  thresholds_.setText(TypedThresholdsText(options_.thresholds));
  shifts_.setObjectName(QStringLiteral("StatisticsShifts"));
  shifts_.setToolTip(
      Tr("The times of day the shifts begin, such as 06:00, 14:00, 22:00; the "
         "last goes on past midnight"));
  shifts_.setText(TypedShiftsText(options_.shifts));
  inputs->addWidget(thresholdsLabel);
  inputs->addWidget(&thresholds_);
  inputs->addSpacing(4);
  inputs->addWidget(shiftsLabel);
  inputs->addWidget(&shifts_);
  side->addLayout(inputs);
  note_.setObjectName(QStringLiteral("StatisticsNote"));
  note_.setWordWrap(true);
  note_.hide();
  side->addWidget(&note_);

  tree_.setObjectName(QStringLiteral("StatisticsTable"));
  tree_.setColumnCount(3);
  tree_.setHeaderLabels({QString(), Tr("Record"), Tr("Shown range")});
  tree_.setRootIsDecorated(true);
  tree_.setUniformRowHeights(true);
  tree_.setAlternatingRowColors(true);
  tree_.setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree_.header()->setStretchLastSection(false);
  tree_.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The table, and in tabs of the same room the record's values as a
  // histogram and an exceedance curve: the most room the tab has.
  tableTabs_ = new QTabWidget(this);
  tableTabs_->setObjectName(QStringLiteral("StatisticsTableTabs"));
  tableTabs_->setDocumentMode(true);
  tableTabs_->addTab(&tree_, Tr("Table"));
  columns->addWidget(tableTabs_, 1);
  side->addWidget(&bars_, 1);
  columns->addLayout(side);

  connect(&tree_, &QTreeWidget::itemExpanded, this, &StatisticsView::FitTable);
  connect(&tree_, &QTreeWidget::itemCollapsed, this, &StatisticsView::FitTable);
  connect(&thresholds_, &QLineEdit::editingFinished, this, &StatisticsView::Edited);
  connect(&shifts_, &QLineEdit::editingFinished, this, &StatisticsView::Edited);
  // The clear button takes the thresholds away at once.
  connect(&thresholds_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text.isEmpty() && !options_.thresholds.empty()) Edited();
  });
  Fill();
}

void StatisticsView::Edited() {
  QString why;
  const auto thresholds = ReadTypedThresholds(thresholds_.text(), unit_, &why);
  const auto shifts = thresholds ? ReadTypedShifts(shifts_.text(), &why) : std::nullopt;
  if (!thresholds || !shifts) {
    error_ = why;
    Fill();
    return;
  }
  error_.clear();
  StatisticsOptions typed{*thresholds, *shifts};
  if (typed.thresholds == options_.thresholds && typed.shifts == options_.shifts) {
    Fill();
    return;
  }
  options_ = std::move(typed);
  // As the user's locale writes them, and the shifts in their order.
  thresholds_.setText(TypedThresholdsText(options_.thresholds));
  shifts_.setText(TypedShiftsText(options_.shifts));
  Fill();
  emit OptionsChanged(options_);
}

void StatisticsView::SetDistribution(const std::array<std::vector<ValueCount>, 2>& values,
                                     std::size_t count) {
  // Each view owns the chart it is made with (one set later would orphan its own).
  while (tableTabs_->count() > 1) delete tableTabs_->widget(1);
  histogram_ =
      new chart::DistributionChart(chart::DistributionChart::Kind::Histogram, values, count, unit_);
  exceedance_ = new chart::DistributionChart(chart::DistributionChart::Kind::Exceedance, values,
                                             count, unit_);
  const std::pair<chart::DistributionChart*, QString> charts[] = {{histogram_, Tr("Histogram")},
                                                                  {exceedance_, Tr("Exceedance")}};
  for (const auto& [chart, title] : charts) {
    auto* view = new DistributionView(chart, tree_, tableTabs_);
    view->setObjectName(chart->objectName() + QStringLiteral("View"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setSizePolicy(tree_.sizePolicy());
    tableTabs_->addTab(view, title);
  }
}

void StatisticsView::SetOptions(const StatisticsOptions& options) {
  options_ = options;
  error_.clear();
  thresholds_.setText(TypedThresholdsText(options_.thresholds));
  shifts_.setText(TypedShiftsText(options_.shifts));
  Fill();
}

void StatisticsView::SetRecord(const RecordStatistics* record) {
  record_.reset();
  if (record != nullptr) record_ = *record;
  Fill();
}

void StatisticsView::SetShown(const RecordStatistics* shown, bool reading) {
  shown_.reset();
  if (shown != nullptr) shown_ = *shown;
  shownReading_ = reading;
  zoomed_ = shown != nullptr || reading;
  Fill();
}

QString StatisticsView::Cell(const QString& section, const QString& row, int column) const {
  for (int s = 0; s < tree_.topLevelItemCount(); ++s) {
    const QTreeWidgetItem* top = tree_.topLevelItem(s);
    if (top->text(0) != section) continue;
    for (int r = 0; r < top->childCount(); ++r) {
      if (top->child(r)->text(0) == row) return top->child(r)->text(column);
    }
  }
  return {};
}

void StatisticsView::Fill() {
  // What is said: a typing error first, else the thresholds the record's unit leaves out.
  QStringList notes;
  if (!error_.isEmpty()) notes.append(error_);
  if (record_) {
    for (const Threshold& t : record_->notApplied) {
      notes.append(Tr("%1 is not counted: the values are in %2")
                       .arg(ThresholdText(t), FromCore(record_->unit)));
    }
  }
  note_.setText(notes.join(QLatin1Char('\n')));
  note_.setVisible(!notes.isEmpty());
  note_.setStyleSheet(error_.isEmpty() ? QString() : QStringLiteral("color: #b00020"));

  // Each section as the user left it open or closed.
  std::map<QString, bool> expanded;
  for (int s = 0; s < tree_.topLevelItemCount(); ++s) {
    expanded[tree_.topLevelItem(s)->text(0)] = tree_.topLevelItem(s)->isExpanded();
  }
  const int scrolled = tree_.verticalScrollBar()->value();
  tree_.clear();
  tree_.headerItem()->setText(1, record_ ? Tr("Record") : Tr("Record (counting…)"));
  tree_.headerItem()->setText(2, shownReading_ ? Tr("Shown range (counting…)")
                                 : zoomed_     ? Tr("Shown range")
                                               : Tr("Shown (all)"));
  if (!record_) {
    bars_.SetGroups({}, {}, false);
    return;
  }
  // The shown range's column: its own statistics, the record's where all is
  // shown, and nothing yet while they are counted.
  const RecordStatistics* shown = zoomed_ ? (shown_ ? &*shown_ : nullptr) : &*record_;
  for (const Section& section : SectionsOf(*record_)) {
    auto* top = new QTreeWidgetItem(&tree_, {section.title});
    top->setFirstColumnSpanned(true);
    QFont bold = top->font(0);
    bold.setBold(true);
    top->setFont(0, bold);
    for (const Row& row : section.rows) {
      auto* item = new QTreeWidgetItem(
          top, {row.label, row.cell(*record_), shown != nullptr ? row.cell(*shown) : QString()});
      item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
      item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    const auto was = expanded.find(section.title);
    top->setExpanded(was != expanded.end() ? was->second : section.expanded);
  }
  tree_.verticalScrollBar()->setValue(scrolled);

  std::vector<StatisticsBars::Group> hours;
  std::vector<StatisticsBars::Group> shifts;
  if (!record_->columns.empty()) {
    for (std::size_t h = 0; h < 24; ++h) {
      hours.push_back({QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')), HourSpan(h),
                       record_->hours[h].events, shown != nullptr ? shown->hours[h].events : 0});
    }
    for (std::size_t i = 0; i < record_->shiftTotals.size(); ++i) {
      const bool counted = shown != nullptr && i < shown->shiftTotals.size();
      shifts.push_back({FromCore(ShiftName(record_->shifts[i])), ShiftSpan(record_->shifts, i),
                        record_->shiftTotals[i].events,
                        counted ? shown->shiftTotals[i].events : 0});
    }
  }
  bars_.SetGroups(std::move(hours), std::move(shifts), zoomed_ && shown_.has_value());
  FitTable();
}

void StatisticsView::showEvent(QShowEvent* event) {
  QGroupBox::showEvent(event);
  // Its columns' widths are those of the rows it shows: known once it is shown.
  FitTable();
}

void StatisticsView::FitTable() {
  // No wider than its columns, so that a wide window gives the rest to the bars.
  // (The tree view's widths of its items, which it keeps protected, are a view's.)
  const QAbstractItemView& view = tree_;
  int width = 2 * tree_.frameWidth() + tree_.verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < tree_.columnCount(); ++c) {
    width += std::max(view.sizeHintForColumn(c), tree_.header()->sectionSizeHint(c));
  }
  tree_.setMaximumWidth(width);
  // The charts in its tabs as wide as the table.
  tableTabs_->setMaximumWidth(width);
}

}  // namespace korvan::app
