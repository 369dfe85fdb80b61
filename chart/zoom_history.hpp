// The views a chart showed, to go back and forward through as a browser goes
// through its pages: each zoom, pan or jump keeps the view before it, and a
// run of changes of one kind (the notches of a wheel, the steps of a drag,
// the presses of an arrow key) is one step, until the run is ended (the drag
// let go) or a change of another kind comes.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "chart/view_range.hpp"

namespace korvan::chart {

// What a chart shows: its times, its values and whether the values follow the times.
struct ShownView {
  Range time;
  Range value;
  bool valueFollows = true;
  bool operator==(const ShownView&) const = default;
};

// The kind of a change, for runs of one kind.
enum class ViewChange {
  Jump,   // a zoom to a rectangle, Home, a go to: a step of its own each
  Wheel,  // a wheel's notches, + and -
  Pan,    // a drag with the middle button or Ctrl, the arrow keys
  Strip,  // a drag in the overview strip
};

class ZoomHistory {
 public:
  // The most views kept to go back to.
  static constexpr std::size_t kMostViews = 200;

  // Before a change of `kind` from `now`: keeps `now` to go back to, unless
  // the change continues a run of its kind; forgets what lay ahead.
  void Before(const ShownView& now, ViewChange kind);
  // The run of changes ends: the next change is a step of its own.
  void EndRun() { run_.reset(); }

  // The view to go back to from `now`, which is kept to go forward to; nothing
  // at the first view.
  std::optional<ShownView> Back(const ShownView& now);
  std::optional<ShownView> Forward(const ShownView& now);
  bool canGoBack() const { return !back_.empty(); }
  bool canGoForward() const { return !forward_.empty(); }

 private:
  std::vector<ShownView> back_;
  std::vector<ShownView> forward_;
  std::optional<ViewChange> run_;
};

}  // namespace korvan::chart
