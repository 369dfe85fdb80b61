// The events table's find (Ctrl+F): an event by its number, the events of a
// time (to the second, or to the minute), or a value as the table shows it
// (of either value column), typed as the table writes them; the next match
// (Enter, F3 in the bar) or the previous one (Shift+Enter) in the table's
// order, from the current row, going on from the other end past the last.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include "chart/view_range.hpp"

namespace korvan::app {

class EventsFindBar final : public QWidget {
  Q_OBJECT

 public:
  EventsFindBar(std::string unit, std::optional<std::chrono::year_month_day> date,
                QWidget* parent = nullptr);

  // What is looked for, read from what is typed.
  struct Sought {
    enum class What { Event, Time, Value } what = What::Event;
    std::uint32_t event = 0;  // from 1
    chart::Range times;       // seconds on the record's clock
    double value = 0;         // in the record's unit
    bool operator==(const Sought&) const = default;
  };
  // Nothing, with the reason said in the bar, where it cannot be read.
  std::optional<Sought> Read();

  // Shown with its text selected, for typing.
  void Open();
  // What the last find found: "Row 12: event 4,321", "No event matches", ….
  void Say(const QString& text);
  QString Said() const { return said_.text(); }
  QLineEdit* Input() { return &text_; }

 signals:
  void FindRequested(bool forward);
  // Closed by the user: the keyboard goes back to the table.
  void Closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string unit_;
  std::optional<std::chrono::year_month_day> date_;
  QComboBox what_;
  QLineEdit text_;
  QToolButton previous_;
  QToolButton next_;
  QToolButton close_;
  QLabel said_;
};

}  // namespace korvan::app
