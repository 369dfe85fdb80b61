// The ranges a chart shows and how zooming and panning change them, in plain
// numbers: the time across and the value up, each on a linear or a logarithmic
// scale. The chart view turns mouse and keys into these steps; tests drive them
// on data.
#pragma once

#include <optional>

namespace korvan::chart {

struct Range {
  double low = 0;
  double high = 1;
  double span() const { return high - low; }
  bool Contains(double v) const { return v >= low && v <= high; }
  bool operator==(const Range&) const = default;
};

// One axis's scale: a value's place along the axis, linear or in decades.
struct Scale {
  bool log = false;
  double ToAxis(double v) const;
  double FromAxis(double a) const;
};

// One axis: the whole range it can show, the range it shows, and its scale.
// Zooming and panning happen in the axis's own terms (decades on a log scale),
// and never leave the whole range or go below the least span.
class AxisView {
 public:
  AxisView() = default;
  AxisView(Range whole, Scale scale, double leastSpan);

  Range whole() const { return whole_; }
  Range shown() const { return shown_; }
  const Scale& scale() const { return scale_; }

  // The part `fraction` of the way along the shown range (0 its low end).
  double At(double fraction) const;
  // Where a value lies along the shown range, as a fraction (0 its low end).
  double FractionOf(double v) const;

  // Shows the values between a and b (in either order), as far as allowed.
  void Show(double a, double b);
  // The shown span times `factor` (below 1: zoom in), `anchor` staying where it is.
  void Zoom(double anchor, double factor);
  // Moves the shown range by `fraction` of its span (positive: towards high).
  void Pan(double fraction);
  void Reset() { shown_ = whole_; }
  bool zoomed() const { return !(shown_ == whole_); }

 private:
  // The range [a, b] in axis terms, made to fit the whole range.
  void ShowAxis(double a, double b);

  Range whole_;
  Range shown_;
  Scale scale_;
  double leastSpan_ = 0;  // in axis terms
};

// A wheel turn as a zoom factor: each notch (120 eighths of a degree) zooms in
// by kWheelStep, turning back zooms out as much.
double WheelFactor(int angleDelta);
inline constexpr double kWheelStep = 0.8;

// The span of 1, 2 or 5 times a power of ten nearest above `rough`.
double NiceStep(double rough);

}  // namespace korvan::chart
