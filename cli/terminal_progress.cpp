#include "cli/terminal_progress.hpp"

#include <algorithm>
#include <cstdio>

#include "cli/interrupt.hpp"

namespace korvan::cli {

namespace {

constexpr int kBarWidth = 30;

}  // namespace

TerminalProgress::TerminalProgress(std::string label, bool shown)
    : label_(std::move(label)), shown_(shown) {}

TerminalProgress::~TerminalProgress() {
  Clear();
}

void TerminalProgress::Start(std::int64_t maximum) {
  maximum_ = maximum;
  value_ = 0;
  Draw();
}

bool TerminalProgress::StopRequested() {
  return InterruptRequested();
}

void TerminalProgress::Draw() {
  if (!shown_) return;
  const std::int64_t value = std::clamp<std::int64_t>(value_, 0, maximum_);
  const int percent = maximum_ > 0 ? static_cast<int>(value * 100 / maximum_) : 0;
  const int filled = percent * kBarWidth / 100;
  std::string bar = "\r" + label_ + " [";
  bar.append(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), ' ');
  bar += "] " + std::to_string(percent) + "%";
  std::fputs(bar.c_str(), stderr);
  std::fflush(stderr);
  drawn_ = true;
}

void TerminalProgress::Clear() {
  if (!drawn_) return;
  // Carriage return, then erase to the end of the line.
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace korvan::cli
