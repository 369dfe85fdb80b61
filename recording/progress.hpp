// How the core reports a long operation to its front end: it sets the
// progress and asks whether to stop, from time to time, on the thread the
// operation runs on; between those polls it looks at the stop flag alone, as
// often as it hands on a block of work. The front end passes the progress on
// (to a bar, a terminal) and answers from its stop flag. Never Qt.
#pragma once

#include <chrono>
#include <cstdint>

namespace korvan {

class Progress {
 public:
  // How often Due() is true.
  enum class Polling {
    ByClock,    // every 20 ms or so, so that reporting costs nothing measurable
    EveryStep,  // at every step (tests)
    Never,      // never: the operation runs to its end unwatched
  };

  explicit Progress(Polling polling = Polling::ByClock) : polling_(polling) {}
  virtual ~Progress() = default;
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // The operation begins: its progress runs from 0 to maximum (the file size
  // for a scan, the record's EventCount for an export).
  virtual void Start(std::int64_t maximum) { (void)maximum; }
  virtual void SetProgress(std::int64_t value) = 0;
  // Asked right after SetProgress at every poll: whether to stop, keeping what
  // is done.
  virtual bool StopRequested() = 0;
  // Whether a stop is asked, looked at between the polls: by the walk at least
  // once per block of entries it hands on, and by the threads that write an
  // output before each block they write, so that a stop ends the output at
  // once, not at the next poll. Any thread of the operation may ask, at any
  // time: a front end answers from its stop flag (an atomic read) and reports
  // nothing; once it says yes it says yes again. One that cannot tell says
  // no; its operation stops at the polls.
  virtual bool StopPending() const { return false; }
  // Whether the front end has given the operation up: it is going away (the
  // window's application is ending) and nobody will see what comes out. It
  // asks for a stop as well; a scan then discards what it found instead of
  // listing it, however its search ended, and a workbook is not made of the
  // rows written (nobody would see that it is partial).
  virtual bool Abandoned() { return false; }
  // The operation has written what it takes and now makes its output file
  // from it, which can take a while (a workbook is assembled and compressed
  // from its scratch files): a front end may say so. Called once, on the
  // operation's thread, by the writers that have such a stage.
  virtual void MakingFile() {}

  // Whether it is time to report and poll. Called at every step of a long loop,
  // so it only counts steps, and looks at the clock every 64th.
  Polling polling() const { return polling_; }
  bool Due() {
    if (polling_ != Polling::ByClock) return polling_ == Polling::EveryStep;
    if ((steps_++ & 63U) != 0) return false;
    return ClockDue();
  }
  // The same for `steps` steps taken at once (a block of entries): one poll at
  // most, as for a step.
  bool Due(std::uint32_t steps) {
    if (polling_ != Polling::ByClock) return polling_ == Polling::EveryStep;
    const std::uint32_t offset = steps_ & 63U;  // steps since the last look at the clock
    steps_ += steps;
    if (offset != 0 && offset + steps <= 64) return false;
    return ClockDue();
  }

 private:
  bool ClockDue();

  Polling polling_;
  std::uint32_t steps_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

// Reports nothing and never stops.
class NoProgress final : public Progress {
 public:
  NoProgress() : Progress(Polling::Never) {}
  void SetProgress(std::int64_t) override {}
  bool StopRequested() override { return false; }
};

}  // namespace korvan
