// korvan-convert held at a known point, for the tests that stop it: the hold
// preloaded into it (tools/hold_calls.cpp) makes the chosen call wait until
// the test has sent its signals, whatever the machine's speed.
#pragma once

#include <string>

#include "command_runner.hpp"

namespace korvan::testing {

class HeldRun {
 public:
  // The call to hold, as KORVAN_HOLD names it: "write:out.csv.part-:1048576"
  // (the first write into the scratch file from its first MiB on),
  // "fsync:out.csv.part-" (its store, once written whole), "read:rec.esd:787040"
  // (the read of the recording at that offset); or "full:out.csv.part-:0",
  // which holds nothing but fails that write with ENOSPC.
  explicit HeldRun(std::string call);
  ~HeldRun();
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;

  // The child's environment and descriptors for the hold.
  void Arm(RunOptions& options) const;
  // Waits until the child waits at the hold; false where it ended first.
  bool WaitUntilHeld();
  // Sends the signal to the child's thread held (the process's handler takes
  // it there), so that it has been handled before that thread goes on.
  void Signal(pid_t child, int signal) const;
  // Lets it go on (a child that ended already is no matter).
  void Release();

 private:
  std::string call_;
  pid_t thread_ = 0;
  int held_[2] = {-1, -1};  // the child tells on [1]
  int go_[2] = {-1, -1};    // the child waits on [0]
};

}  // namespace korvan::testing
