#include "app/cascade.hpp"

namespace korvan::app {

namespace {

// A fitted window leaves room for this many of its kind in the cascade, the
// first a step from the area's corner.
constexpr int kRoomSteps = 4;
// A fitted window is never smaller than this, however small the area.
constexpr QSize kSmallest(240, 180);
// Below this height an area is small, and its cascade's step half the usual.
constexpr int kSmallAreaHeight = 800;
constexpr int kStep = 28;

}  // namespace

int Cascade::StepFor(const QRect& area) {
  return area.height() < kSmallAreaHeight ? kStep / 2 : kStep;
}

QSize Cascade::FittedSize(QSize preferred) const {
  const QSize room = area.size().shrunkBy(frame) - QSize(kRoomSteps * step, kRoomSteps * step);
  return preferred.boundedTo(room).expandedTo(kSmallest.boundedTo(preferred));
}

QPoint Cascade::NextFramePosition(QSize size, std::optional<QPoint> previous) const {
  const QSize frameSize = size.grownBy(frame);
  const auto fits = [&](QPoint at) { return area.contains(QRect(at, frameSize)); };
  const QPoint first = area.topLeft() + QPoint(step, step);
  if (previous && fits(*previous + QPoint(step, step))) return *previous + QPoint(step, step);
  if (fits(first)) return first;
  return area.topLeft();
}

}  // namespace korvan::app
