// The events table's filters besides the threshold and the shown range: a
// range of values (of the value, or of the peak, the average or either), a
// range of times, and the states kept (numbers, overflows, values beyond a
// float, empty ones), all of them together. Values are typed as the user's
// locale writes numbers, with an SI prefix and the unit or none ("0,5 kV");
// times as the table shows them ("2025-03-14 09:05", "09:05:07", "09:05:07
// +1d"; a time of day alone is on the record's first day). What cannot be
// read is said beside them, and changes nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include "chart/view_range.hpp"
#include "export/views/event_filter.hpp"

namespace korvan::app {

class EventsFilterBar final : public QWidget {
  Q_OBJECT

 public:
  // unit: the record's; columns: its value columns (1, or the peak and the
  // average); date: its start day, where its header holds a calendar date.
  EventsFilterBar(std::string unit, std::size_t columns,
                  std::optional<std::chrono::year_month_day> date, QWidget* parent = nullptr);

  struct Typed {
    std::optional<std::size_t> column;  // nothing: either
    std::optional<double> least;
    std::optional<double> most;
    StateSet states = kEveryState;
    std::optional<chart::Range> times;  // seconds from the start day's midnight
    bool operator==(const Typed&) const = default;
  };
  // What is typed; nothing where something cannot be read (said beside them).
  std::optional<Typed> Read();
  // What is said beside them: why something typed cannot be read, or nothing.
  QString Note() const { return note_.isHidden() ? QString() : note_.text(); }

  // The first input, for the keyboard.
  QWidget* First() { return &least_; }
  void Clear();

 signals:
  // Something was typed or chosen anew.
  void Changed();

 private:
  std::string unit_;
  std::optional<std::chrono::year_month_day> date_;
  QLineEdit least_;
  QLineEdit most_;
  QComboBox column_;
  QLineEdit from_;
  QLineEdit to_;
  QToolButton states_;
  QAction numbers_{this};
  QAction overflows_{this};
  QAction infinite_{this};
  QAction empty_{this};
  QToolButton clear_;
  QLabel note_;
};

}  // namespace korvan::app
