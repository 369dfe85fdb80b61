#include "chart/time_axis.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace korvan::chart {

namespace {

constexpr double kMinute = 60;
constexpr double kDay = 86400;
constexpr std::array<double, 17> kSteps{1,   2,   5,    10,   15,   30,    60,    120,  300,
                                        600, 900, 1800, 3600, 7200, 10800, 21600, 43200};
constexpr std::array<double, 4> kDaySteps{1, 2, 7, 14};
// Beyond every time a record reaches (a day more at most per event): a time
// is held inside it before it becomes a whole number.
constexpr double kFarthest = 1e15;
// Wider than any axis drawn, in pixels.
constexpr double kLargestAxis = 1e6;

double Held(double seconds) {
  return std::isnan(seconds) ? 0 : std::clamp(seconds, -kFarthest, kFarthest);
}

std::int64_t DayOf(double seconds) {
  return static_cast<std::int64_t>(std::floor(Held(seconds) / kDay));
}

QString Clock(double seconds, bool withSeconds) {
  const auto whole = static_cast<std::int64_t>(std::floor(Held(seconds)));
  const std::int64_t t = ((whole % 86400) + 86400) % 86400;
  QString text = QStringLiteral("%1:%2")
                     .arg(t / 3600, 2, 10, QLatin1Char('0'))
                     .arg(t / 60 % 60, 2, 10, QLatin1Char('0'));
  if (withSeconds) text += QStringLiteral(":%1").arg(t % 60, 2, 10, QLatin1Char('0'));
  return text;
}

// At most `most` labels: far from zero a step may no longer move k.
std::vector<TimeLabel> LabelsOn(Range shown, double step, const RecordDay& date, std::size_t most) {
  std::vector<TimeLabel> labels;
  const bool daily = step >= kDay;
  std::int64_t lastDay = -1;
  for (double k = std::ceil(shown.low / step); k * step <= shown.high && labels.size() < most;
       ++k) {
    const double t = k * step;
    const std::int64_t day = DayOf(t);
    TimeLabel label{t, Clock(t, step < kMinute), {}};
    // The date under the first label of each day, and under the very first.
    if (daily || day != lastDay) label.day = DayText(day, date);
    lastDay = day;
    labels.push_back(std::move(label));
  }
  return labels;
}

// Each label needs its step's room, and the axis gives each no more than its
// width over the labels and one (it cuts a label short beyond that).
bool Fit(const std::vector<TimeLabel>& labels, double stepPixels, double pixels,
         const TextWidth& width) {
  double widest = 0;
  for (const TimeLabel& l : labels) {
    widest = std::max({widest, width(l.time), l.day.isEmpty() ? 0.0 : width(l.day)});
  }
  const double room = std::min(stepPixels, pixels / static_cast<double>(labels.size() + 1));
  return room >= widest + kLabelGap;
}

}  // namespace

std::vector<TimeLabel> TimeLabels(Range shown, double pixels, const RecordDay& date,
                                  const TextWidth& width) {
  if (!(shown.span() > 0) || !std::isfinite(shown.span()) || !(pixels > 0) ||
      !std::isfinite(pixels)) {
    return {};
  }
  // A step is tried only where its labels are kLabelGap apart: no more than these fit.
  const auto most = static_cast<std::size_t>(std::min(pixels, kLargestAxis) / kLabelGap) + 2;
  std::vector<double> steps(kSteps.begin(), kSteps.end());
  for (const double d : kDaySteps) steps.push_back(d * kDay);
  for (double d = 28; d * kDay < 2 * shown.span(); d *= 2) steps.push_back(d * kDay);
  std::vector<TimeLabel> single;  // when none fit: the first label of the finest step
  for (const double step : steps) {
    const double stepPixels = step / shown.span() * pixels;
    if (stepPixels < kLabelGap) continue;  // no label is that narrow
    std::vector<TimeLabel> labels = LabelsOn(shown, step, date, most);
    if (labels.empty()) continue;
    if (Fit(labels, stepPixels, pixels, width)) return labels;
    if (single.empty()) single.push_back(labels.front());
  }
  return single;
}

QString TimeText(double seconds) {
  QString text = Clock(seconds, true);
  const std::int64_t day = DayOf(seconds);
  if (day > 0) text += QStringLiteral(" +%1d").arg(day);
  return text;
}

QString DayText(std::int64_t day, const RecordDay& date) {
  if (!date) return day == 0 ? QString() : QStringLiteral("+%1d").arg(day);
  const std::chrono::year_month_day d{std::chrono::sys_days(*date) + std::chrono::days(day)};
  return QStringLiteral("%1-%2-%3")
      .arg(static_cast<int>(d.year()), 4, 10, QLatin1Char('0'))
      .arg(static_cast<unsigned>(d.month()), 2, 10, QLatin1Char('0'))
      .arg(static_cast<unsigned>(d.day()), 2, 10, QLatin1Char('0'));
}

QString EventTimeText(double seconds, const RecordDay& date) {
  if (!date) return TimeText(seconds);
  return DayText(DayOf(seconds), date) + QLatin1Char(' ') + Clock(seconds, true);
}

}  // namespace korvan::chart
