#include "app/events_filter_bar.hpp"

#include <QHBoxLayout>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/message_text.hpp"
#include "chart/number_text.hpp"
#include "chart/preview_chart.hpp"
#include "chart/typed_time.hpp"

namespace korvan::app {

namespace {

constexpr int kValueCharacters = 9;
constexpr int kTimeCharacters = 17;

void Fit(QLineEdit& edit, int characters) {
  edit.setMaximumWidth(edit.fontMetrics().averageCharWidth() * (characters + 4));
}

}  // namespace

EventsFilterBar::EventsFilterBar(std::string unit, std::size_t columns,
                                 std::optional<std::chrono::year_month_day> date, QWidget* parent)
    : QWidget(parent), unit_(std::move(unit)), date_(date) {
  setObjectName(QStringLiteral("EventsFilterBar"));
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(4, 0, 4, 0);
  rows->setSpacing(0);
  auto* line = new QHBoxLayout;
  rows->addLayout(line);
  const QString base = chart::LabelUnitOf(unit_).base;

  auto* values = new QLabel(tr("Va&lues from"), this);
  values->setBuddy(&least_);
  least_.setObjectName(QStringLiteral("FilterLeast"));
  most_.setObjectName(QStringLiteral("FilterMost"));
  for (QLineEdit* edit : {&least_, &most_}) {
    edit->setPlaceholderText(tr("any"));
    edit->setClearButtonEnabled(true);
    edit->setToolTip(tr("A value in %1, with an SI prefix or none (0.5 k%2); empty: no bound")
                         .arg(FromCore(unit_), base));
    Fit(*edit, kValueCharacters);
  }
  line->addWidget(values);
  line->addWidget(&least_);
  line->addWidget(new QLabel(tr("to"), this));
  line->addWidget(&most_);
  column_.setObjectName(QStringLiteral("FilterColumn"));
  if (columns > 1) {
    column_.addItem(tr("of peak or average"));
    for (std::size_t c = 0; c < columns; ++c) {
      column_.addItem(tr("of the %1").arg(chart::PreviewChart::ColumnName(c, columns).toLower()));
    }
    column_.setToolTip(tr("Which value the range and the states are of"));
    line->addWidget(&column_);
  } else {
    column_.setParent(this);
    column_.hide();
  }
  line->addStretch(1);
  // Times on a line of their own, so that a small screen's window holds both.
  line = new QHBoxLayout;
  rows->addLayout(line);

  auto* times = new QLabel(tr("Ti&mes from"), this);
  times->setBuddy(&from_);
  from_.setObjectName(QStringLiteral("FilterFrom"));
  to_.setObjectName(QStringLiteral("FilterTo"));
  const QString example = date_ ? QStringLiteral("2025-03-14 09:05") : QStringLiteral("09:05 +1d");
  for (QLineEdit* edit : {&from_, &to_}) {
    edit->setPlaceholderText(tr("any"));
    edit->setClearButtonEnabled(true);
    edit->setToolTip(tr("A time as the table shows it (%1); a time of day alone is on the "
                        "record's first day; empty: no bound")
                         .arg(example));
    Fit(*edit, kTimeCharacters);
  }
  line->addWidget(times);
  line->addWidget(&from_);
  line->addWidget(new QLabel(tr("to"), this));
  line->addWidget(&to_);
  line->addSpacing(8);

  // The states kept, as a menu of their own: a row's room is the table's.
  states_.setObjectName(QStringLiteral("FilterStates"));
  states_.setText(tr("&Which states"));
  states_.setToolTip(tr("The states of values kept: numbers, overflows, beyond a float, empty"));
  states_.setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(&states_);
  const std::pair<QAction*, QString> states[] = {{&numbers_, tr("Numbers")},
                                                 {&overflows_, tr("Overflows")},
                                                 {&infinite_, tr("Beyond a float")},
                                                 {&empty_, tr("Empty")}};
  for (const auto& [action, text] : states) {
    action->setText(text);
    action->setCheckable(true);
    action->setChecked(true);
    menu->addAction(action);
    connect(action, &QAction::toggled, this, [this] {
      const bool all = numbers_.isChecked() && overflows_.isChecked() && infinite_.isChecked() &&
                       empty_.isChecked();
      states_.setText(all ? tr("&Which states") : tr("&Which states (some)"));
      emit Changed();
    });
  }
  numbers_.setObjectName(QStringLiteral("FilterNumbers"));
  overflows_.setObjectName(QStringLiteral("FilterOverflows"));
  infinite_.setObjectName(QStringLiteral("FilterInfinite"));
  empty_.setObjectName(QStringLiteral("FilterEmpty"));
  states_.setMenu(menu);
  line->addWidget(&states_);
  clear_.setObjectName(QStringLiteral("FilterClear"));
  clear_.setText(tr("Clear"));
  clear_.setToolTip(tr("Keep every value, time and state again"));
  connect(&clear_, &QToolButton::clicked, this, &EventsFilterBar::Clear);
  line->addWidget(&clear_);
  line->addStretch(1);

  note_.setObjectName(QStringLiteral("FilterNote"));
  note_.setStyleSheet(QStringLiteral("color: #b00020"));
  note_.setWordWrap(true);
  note_.hide();
  rows->addWidget(&note_);

  for (QLineEdit* edit : {&least_, &most_, &from_, &to_}) {
    connect(edit, &QLineEdit::editingFinished, this, &EventsFilterBar::Changed);
    // The clear button takes the bound away at once.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
      if (text.isEmpty()) emit Changed();
    });
  }
  connect(&column_, &QComboBox::currentIndexChanged, this, &EventsFilterBar::Changed);
}

void EventsFilterBar::Clear() {
  for (QLineEdit* edit : {&least_, &most_, &from_, &to_}) {
    const QSignalBlocker quiet(edit);
    edit->clear();
  }
  for (QAction* action : {&numbers_, &overflows_, &infinite_, &empty_}) {
    const QSignalBlocker quiet(action);
    action->setChecked(true);
  }
  states_.setText(tr("&Which states"));
  {
    const QSignalBlocker quiet(column_);
    column_.setCurrentIndex(0);
  }
  emit Changed();
}

std::optional<EventsFilterBar::Typed> EventsFilterBar::Read() {
  Typed typed;
  QString why;
  const auto value = [&](const QLineEdit& edit, std::optional<double>& into) {
    if (!why.isEmpty() || edit.text().trimmed().isEmpty()) return;
    into = chart::ReadRecordValue(edit.text(), unit_, &why);
  };
  value(least_, typed.least);
  value(most_, typed.most);
  std::optional<double> from;
  std::optional<double> to;
  if (why.isEmpty() && !from_.text().trimmed().isEmpty()) {
    from = chart::SecondsOf(from_.text(), date_, std::nullopt, false, &why);
  }
  if (why.isEmpty() && !to_.text().trimmed().isEmpty()) {
    to = chart::SecondsOf(to_.text(), date_, std::nullopt, true, &why);
  }
  if (why.isEmpty() && (from || to)) {
    typed.times = chart::Range{from.value_or(-1e18), to.value_or(1e18)};
    if (typed.times->low > typed.times->high) why = tr("The times end before they begin");
  }
  if (why.isEmpty() && typed.least && typed.most && *typed.least > *typed.most) {
    why = tr("The values end below where they begin");
  }
  note_.setText(why);
  note_.setVisible(!why.isEmpty());
  if (!why.isEmpty()) return std::nullopt;
  if (column_.count() > 0 && column_.currentIndex() > 0) {
    typed.column = static_cast<std::size_t>(column_.currentIndex() - 1);
  }
  typed.states = 0;
  if (numbers_.isChecked()) typed.states |= StateBit(ColumnValue::State::Number);
  if (overflows_.isChecked()) typed.states |= StateBit(ColumnValue::State::Overflow);
  if (infinite_.isChecked()) typed.states |= StateBit(ColumnValue::State::Infinite);
  if (empty_.isChecked()) typed.states |= StateBit(ColumnValue::State::None);
  return typed;
}

}  // namespace korvan::app
