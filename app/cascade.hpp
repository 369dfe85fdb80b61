// Where windows of one kind go one after another: each frame a step right of
// and below the one before, back to the first place where it would leave the
// desktop's work area, so that each window's title bar stays in sight.
#pragma once

#include <optional>

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace korvan::app {

struct Cascade {
  QRect area;      // the desktop's work area
  QMargins frame;  // the window manager's frame around a window's client area
  int step = 28;   // pixels right and down from one window to the next

  // The step for a work area: half as far on a small one, whose room for the
  // cascade the windows' charts need more.
  static int StepFor(const QRect& area);

  // The client size for a window that would like `preferred`: no larger than
  // leaves room in the area for its frame and a few steps of the cascade.
  QSize FittedSize(QSize preferred) const;
  // The top-left corner of the frame of the next window, of client size
  // `size`, after the window whose frame's top-left corner is `previous`
  // (none: the first of the cascade).
  QPoint NextFramePosition(QSize size, std::optional<QPoint> previous) const;
};

}  // namespace korvan::app
