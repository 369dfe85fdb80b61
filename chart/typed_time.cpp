#include "chart/typed_time.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>

#include <QCoreApplication>
#include <QRegularExpression>

namespace korvan::chart {

namespace {

constexpr std::int64_t kDay = 86400;

QString Tr(const char* text) {
  return QCoreApplication::translate("korvan::chart::TypedTime", text);
}

void Say(QString* why, const QString& text) {
  if (why != nullptr) *why = text;
}

}  // namespace

std::optional<double> SecondsOf(const QString& typed, const RecordDay& date,
                                std::optional<double> firstSeconds, bool end, QString* why) {
  const QString text = typed.trimmed();
  // [yyyy-mm-dd] [+Nd] hh:mm[:ss] [+Nd]
  static const QRegularExpression shape(QStringLiteral(
      R"(^(?:(\d{4})-(\d{1,2})-(\d{1,2})\s+)?(?:\+(\d+)\s*d\s+)?(\d{1,2}):(\d{2})(?::(\d{2}))?(?:\s*\+(\d+)\s*d)?$)"));
  const QRegularExpressionMatch m = shape.match(text);
  const int hours = m.captured(5).toInt();
  const int minutes = m.captured(6).toInt();
  const bool seconds = !m.captured(7).isEmpty();
  if (!m.hasMatch() || hours > 23 || minutes > 59 || m.captured(7).toInt() > 59) {
    Say(why, Tr("\"%1\" is no time, such as %2")
                 .arg(text, date ? QStringLiteral("2025-03-14 09:05:07")
                                 : QStringLiteral("09:05:07 +1d")));
    return std::nullopt;
  }
  const bool dayTyped =
      !m.captured(1).isEmpty() || !m.captured(4).isEmpty() || !m.captured(8).isEmpty();
  std::int64_t day = m.captured(4).toLongLong() + m.captured(8).toLongLong();
  if (!m.captured(1).isEmpty()) {
    if (!date) {
      Say(why, Tr("\"%1\": the record has no calendar date; type the day after the first, such "
                  "as 09:05:07 +1d")
                   .arg(text));
      return std::nullopt;
    }
    const std::chrono::year_month_day typedDay{std::chrono::year(m.captured(1).toInt()),
                                               std::chrono::month(m.captured(2).toUInt()),
                                               std::chrono::day(m.captured(3).toUInt())};
    if (!typedDay.ok()) {
      Say(why, Tr("\"%1\" is no date").arg(text));
      return std::nullopt;
    }
    day += (std::chrono::sys_days(typedDay) - std::chrono::sys_days(*date)).count();
  }
  // A time to the minute reaches to its end.
  const int second = seconds ? m.captured(7).toInt() : end ? 59 : 0;
  const auto ofDay = static_cast<double>(hours * 3600 + minutes * 60 + second);
  if (!dayTyped && firstSeconds) {
    // A time of day alone: the first such moment from the first event's day on.
    const double first = std::floor(*firstSeconds / kDay) * kDay;
    return first + ofDay >= *firstSeconds ? first + ofDay : first + kDay + ofDay;
  }
  return static_cast<double>(day * kDay) + ofDay;
}

}  // namespace korvan::chart
