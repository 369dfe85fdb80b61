#include "app/events_find_bar.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>

#include "app/events_filter_bar.hpp"
#include "chart/number_text.hpp"
#include "chart/typed_time.hpp"

namespace korvan::app {

EventsFindBar::EventsFindBar(std::string unit, std::optional<std::chrono::year_month_day> date,
                             QWidget* parent)
    : QWidget(parent), unit_(std::move(unit)), date_(date) {
  setObjectName(QStringLiteral("EventsFindBar"));
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(4, 0, 4, 0);
  auto* label = new QLabel(tr("F&ind"), this);
  label->setBuddy(&text_);
  what_.setObjectName(QStringLiteral("FindWhat"));
  what_.addItems({tr("the event"), tr("the time"), tr("the value")});
  what_.setToolTip(tr("What is typed: an event's number, a time, or a value"));
  text_.setObjectName(QStringLiteral("FindText"));
  text_.setClearButtonEnabled(true);
  text_.setToolTip(tr("Enter: the next match in the table's order; Shift+Enter: the previous"));
  text_.installEventFilter(this);
  const auto button = [](QToolButton& b, const char* name, const QString& text,
                         const QString& tip) {
    b.setObjectName(QLatin1String(name));
    b.setText(text);
    b.setToolTip(tip);
    b.setAutoRaise(true);
  };
  button(previous_, "FindPrevious", tr("Previous"), tr("The previous match (Shift+Enter)"));
  button(next_, "FindNext", tr("Next"), tr("The next match (Enter)"));
  button(close_, "FindClose", QStringLiteral("\u2715"), tr("Close the find (Esc)"));
  said_.setObjectName(QStringLiteral("FindSaid"));
  line->addWidget(label);
  line->addWidget(&what_);
  line->addWidget(&text_, 1);
  line->addWidget(&previous_);
  line->addWidget(&next_);
  line->addWidget(&said_, 1);
  line->addWidget(&close_);
  connect(&previous_, &QToolButton::clicked, this, [this] { emit FindRequested(false); });
  connect(&next_, &QToolButton::clicked, this, [this] { emit FindRequested(true); });
  connect(&close_, &QToolButton::clicked, this, [this] {
    hide();
    emit Closed();
  });
  // What is typed anew is looked for anew.
  connect(&what_, &QComboBox::currentIndexChanged, this, [this] { said_.clear(); });
  hide();
}

bool EventsFindBar::eventFilter(QObject* watched, QEvent* event) {
  // Esc closes the find, not the window whose shortcut it is too.
  if (watched == &text_ && event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    event->accept();
    return true;
  }
  if (watched == &text_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F3) {
      emit FindRequested(!(key->modifiers() & Qt::ShiftModifier));
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      hide();
      emit Closed();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void EventsFindBar::Open() {
  show();
  text_.setFocus(Qt::ShortcutFocusReason);
  text_.selectAll();
}

void EventsFindBar::Say(const QString& text) {
  said_.setText(text);
}

std::optional<EventsFindBar::Sought> EventsFindBar::Read() {
  Sought sought;
  QString why;
  const QString text = text_.text().trimmed();
  switch (what_.currentIndex()) {
    case 0: {
      sought.what = Sought::What::Event;
      QString number = text;
      if (number.startsWith(QLatin1Char('#'))) number.remove(0, 1);
      bool ok = false;
      const qulonglong event = QLocale().toULongLong(number, &ok);
      if (!ok || event == 0 || event > UINT32_MAX) {
        Say(tr("\"%1\" is no event number").arg(text));
        return std::nullopt;
      }
      sought.event = static_cast<std::uint32_t>(event);
      return sought;
    }
    case 1: {
      sought.what = Sought::What::Time;
      const std::optional<double> from = chart::SecondsOf(text, date_, std::nullopt, false, &why);
      const std::optional<double> to =
          from ? chart::SecondsOf(text, date_, std::nullopt, true, &why) : std::nullopt;
      if (!from || !to) {
        Say(why);
        return std::nullopt;
      }
      sought.times = {*from, *to};
      return sought;
    }
    default: {
      sought.what = Sought::What::Value;
      const std::optional<double> value = chart::ReadRecordValue(text, unit_, &why);
      if (!value) {
        Say(why);
        return std::nullopt;
      }
      sought.value = *value;
      return sought;
    }
  }
}

}  // namespace korvan::app
