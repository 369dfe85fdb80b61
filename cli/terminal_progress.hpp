// The progress of a scan or an export as a one-line bar on standard error,
// drawn only when standard error is a terminal.
#pragma once

#include <cstdint>
#include <string>

#include "recording/progress.hpp"

namespace korvan::cli {

class TerminalProgress final : public Progress {
 public:
  // shown: draw the bar (standard error is a terminal and --quiet was not given).
  TerminalProgress(std::string label, bool shown);
  ~TerminalProgress() override;
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void Start(std::int64_t maximum) override;
  // Draws the bar: the core sets the progress only now and then.
  void SetProgress(std::int64_t value) override {
    value_ = value;
    Draw();
  }
  bool StopRequested() override;
  bool StopPending() const override;

  // Removes the bar, so that a message or the shell prompt starts on a clean line.
  void Clear();

 private:
  void Draw();

  std::string label_;
  bool shown_;
  bool drawn_ = false;
  std::size_t drawnColumns_ = 0;  // the widest line drawn since the last wipe
  std::int64_t maximum_ = 0;
  std::int64_t value_ = 0;
};

}  // namespace korvan::cli
