// How the core reports a long operation to its front end: set the progress,
// let the interface breathe, ask whether to stop. Never Qt.
#pragma once

#include <chrono>
#include <cstdint>

namespace korvan {

class Progress {
 public:
  virtual ~Progress() = default;

  // The operation begins: its progress runs from 0 to maximum (the file size
  // for a scan, the record's EventCount for an export).
  virtual void Start(std::int64_t maximum) { (void)maximum; }
  virtual void SetProgress(std::int64_t value) = 0;
  // Lets the front end process what is pending (window messages, a terminal bar).
  virtual void Breathe() = 0;
  virtual bool StopRequested() = 0;
  // Whether the operation's progress window is still shown; a scan whose window
  // has gone away discards its list.
  virtual bool Shown() { return true; }

  // Whether it is time to report and poll. The default is every 20 ms or so, so
  // that reporting costs nothing measurable; tests make it true every step.
  virtual bool Due();

 private:
  std::uint32_t calls_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

// Reports nothing and never stops.
class NoProgress final : public Progress {
 public:
  void SetProgress(std::int64_t) override {}
  void Breathe() override {}
  bool StopRequested() override { return false; }
  bool Due() override { return false; }
};

}  // namespace korvan
