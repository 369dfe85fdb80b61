#include "chart/view_range.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvan::chart {

namespace {

constexpr double kNotch = 120;

}  // namespace

double Scale::ToAxis(double v) const {
  return log ? std::log10(v) : v;
}

double Scale::FromAxis(double a) const {
  return log ? std::pow(10.0, a) : a;
}

AxisView::AxisView(Range whole, Scale scale, double leastSpan)
    : whole_(whole), shown_(whole), scale_(scale), leastSpan_(leastSpan) {}

double AxisView::At(double fraction) const {
  const double low = scale_.ToAxis(shown_.low);
  const double high = scale_.ToAxis(shown_.high);
  return scale_.FromAxis(low + fraction * (high - low));
}

double AxisView::FractionOf(double v) const {
  const double low = scale_.ToAxis(shown_.low);
  const double high = scale_.ToAxis(shown_.high);
  return high > low ? (scale_.ToAxis(v) - low) / (high - low) : 0;
}

void AxisView::Show(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return;
  if (scale_.log && (a <= 0 || b <= 0)) {
    // Below the axis's bottom: its bottom.
    a = std::max(a, whole_.low);
    b = std::max(b, whole_.low);
  }
  ShowAxis(scale_.ToAxis(std::min(a, b)), scale_.ToAxis(std::max(a, b)));
}

void AxisView::Zoom(double anchor, double factor) {
  if (!(factor > 0) || !std::isfinite(factor)) return;
  const double low = scale_.ToAxis(shown_.low);
  const double high = scale_.ToAxis(shown_.high);
  const double at = scale_.ToAxis(std::clamp(anchor, shown_.low, shown_.high));
  ShowAxis(at - (at - low) * factor, at + (high - at) * factor);
}

void AxisView::Pan(double fraction) {
  const double low = scale_.ToAxis(shown_.low);
  const double high = scale_.ToAxis(shown_.high);
  // Further than the whole range's span ends at its end all the same, and
  // keeps the ends numbers a double holds.
  const double most = scale_.ToAxis(whole_.high) - scale_.ToAxis(whole_.low);
  const double by = std::clamp(fraction * (high - low), -most, most);
  ShowAxis(low + by, high + by);
}

void AxisView::ShowAxis(double a, double b) {
  // No range (a pan by no number): as it was.
  if (std::isnan(a) || std::isnan(b)) return;
  const double wholeLow = scale_.ToAxis(whole_.low);
  const double wholeHigh = scale_.ToAxis(whole_.high);
  const double wholeSpan = wholeHigh - wholeLow;
  const double least = std::min(leastSpan_, wholeSpan);
  // Too narrow: widened about its middle; too wide: the whole range.
  if (b - a < least) {
    const double middle = a / 2 + b / 2;  // a + b may lie beyond a double
    a = middle - least / 2;
    b = middle + least / 2;
  }
  if (b - a >= wholeSpan) {
    shown_ = whole_;
    return;
  }
  // Beyond an end: moved back inside, keeping its span.
  if (a < wholeLow) {
    b += wholeLow - a;
    a = wholeLow;
  }
  if (b > wholeHigh) {
    a -= b - wholeHigh;
    b = wholeHigh;
  }
  shown_ = {a <= wholeLow ? whole_.low : scale_.FromAxis(a),
            b >= wholeHigh ? whole_.high : scale_.FromAxis(b)};
}

double WheelFactor(int angleDelta) {
  return std::pow(kWheelStep, angleDelta / kNotch);
}

double NiceStep(double rough) {
  if (!(rough > 0) || !std::isfinite(rough)) return 1;
  const double decade = std::pow(10.0, std::floor(std::log10(rough)));
  // At a double's ends (its least numbers, which have few digits, and its
  // largest) no nice step can be made: the rough one itself.
  if (!(decade >= std::numeric_limits<double>::min()) || !std::isfinite(10 * decade)) {
    return rough;
  }
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    // A little below, so that rounding in log10 does not skip a step.
    if (m * decade >= rough * (1 - 1e-9)) return m * decade;
  }
  return 10 * decade;
}

}  // namespace korvan::chart
