#include "chart/zoom_history.hpp"

namespace korvan::chart {

void ZoomHistory::Before(const ShownView& now, ViewChange kind) {
  const bool continues = run_ == kind && kind != ViewChange::Jump;
  run_ = kind;
  if (continues) return;
  forward_.clear();
  if (!back_.empty() && back_.back() == now) return;
  back_.push_back(now);
  if (back_.size() > kMostViews) back_.erase(back_.begin());
}

std::optional<ShownView> ZoomHistory::Back(const ShownView& now) {
  run_.reset();
  // A view kept as the one shown now is no step back.
  while (!back_.empty() && back_.back() == now) back_.pop_back();
  if (back_.empty()) return std::nullopt;
  const ShownView view = back_.back();
  back_.pop_back();
  forward_.push_back(now);
  return view;
}

std::optional<ShownView> ZoomHistory::Forward(const ShownView& now) {
  run_.reset();
  while (!forward_.empty() && forward_.back() == now) forward_.pop_back();
  if (forward_.empty()) return std::nullopt;
  const ShownView view = forward_.back();
  forward_.pop_back();
  back_.push_back(now);
  return view;
}

}  // namespace korvan::chart
