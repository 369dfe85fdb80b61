#include "chart/typed_time.hpp"

#include <chrono>
#include <cmath>

#include <QRegularExpression>

namespace korvan::chart {

namespace {

constexpr double kDay = 86400;

}  // namespace

std::optional<double> SecondsOf(const QString& text, const RecordDay& date, double firstSeconds) {
  static const QRegularExpression form(QStringLiteral(
      R"(^\s*(?:(\d{4})-(\d{1,2})-(\d{1,2})\s+|\+(\d+)\s*d\s+)?(\d{1,2}):(\d{2})(?::(\d{2}))?(?:\s+\+(\d+)\s*d)?\s*$)"));
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const int hours = m.captured(5).toInt();
  const int minutes = m.captured(6).toInt();
  const int seconds = m.captured(7).isEmpty() ? 0 : m.captured(7).toInt();
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  const double ofDay = hours * 3600.0 + minutes * 60.0 + seconds;
  if (!m.captured(1).isEmpty()) {
    if (!date) return std::nullopt;
    const std::chrono::year_month_day typed{std::chrono::year(m.captured(1).toInt()),
                                            std::chrono::month(m.captured(2).toUInt()),
                                            std::chrono::day(m.captured(3).toUInt())};
    if (!typed.ok()) return std::nullopt;
    const auto days = (std::chrono::sys_days(typed) - std::chrono::sys_days(*date)).count();
    return static_cast<double>(days) * kDay + ofDay;
  }
  const QString after = m.captured(4).isEmpty() ? m.captured(8) : m.captured(4);
  if (!after.isEmpty()) return after.toDouble() * kDay + ofDay;
  // A time of day alone: the first such moment from the first event's day on.
  const double day = std::floor(firstSeconds / kDay) * kDay;
  return day + ofDay >= firstSeconds ? day + ofDay : day + kDay + ofDay;
}

}  // namespace korvan::chart
