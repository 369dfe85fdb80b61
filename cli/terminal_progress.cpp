#include "cli/terminal_progress.hpp"

#include <algorithm>

#include "cli/interrupt.hpp"
#include "cli/standard_streams.hpp"

namespace korvan::cli {

namespace {

constexpr int kBarWidth = 30;

// The columns UTF-8 text takes, one a character.
std::size_t Columns(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The label's end after "...", in at most `room` columns.
std::string Shortened(const std::string& label, std::size_t room) {
  constexpr std::string_view kCut = "...";
  if (Columns(label) <= room) return label;
  if (room <= kCut.size()) return {};
  std::size_t from = label.size();
  for (std::size_t kept = 0; kept < room - kCut.size() && from > 0;) {
    --from;
    if ((label[from] & 0xC0) != 0x80) ++kept;
  }
  return std::string(kCut) + label.substr(from);
}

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

bool TerminalProgress::StopPending() const {
  return InterruptRequested();
}

void TerminalProgress::Draw() {
  if (!shown_) return;
  const std::int64_t value = std::clamp<std::int64_t>(value_, 0, maximum_);
  const int percent = maximum_ > 0 ? static_cast<int>(value * 100 / maximum_) : 0;
  const int filled = percent * kBarWidth / 100;
  std::string bar = " [";
  bar.append(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), ' ');
  bar += "] " + std::to_string(percent) + "%";
  // Where the console's width is known the line stays within it, the label
  // shortened: a line that wraps leaves its first part behind at each redraw.
  const std::size_t columns = StandardErrorColumns();
  const std::size_t barColumns = Columns(bar);
  const std::string label = columns == 0               ? label_
                            : columns > barColumns + 1 ? Shortened(label_, columns - barColumns - 1)
                                                       : std::string();
  const std::string line = label + bar;
  WriteStandardError("\r" + line);
  drawnColumns_ = std::max(drawnColumns_, Columns(line));
  drawn_ = true;
}

void TerminalProgress::Clear() {
  if (!drawn_) return;
  EraseStandardErrorLine(drawnColumns_);
  drawnColumns_ = 0;
  drawn_ = false;
}

}  // namespace korvan::cli
