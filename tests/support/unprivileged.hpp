// Runs a check where folder permissions bind: in a child process that, when
// this process is root (as in CI), first drops to the user and group nobody.
#pragma once

#include <functional>
#include <ostream>

namespace korvan::testing {

enum class ChildResult {
  Passed,   // the check returned true
  Failed,   // the check returned false
  NoDrop,   // root could not become nobody
  Crashed,  // the child ended by a signal or an unknown status
};

ChildResult RunUnprivileged(const std::function<bool()>& check);

std::ostream& operator<<(std::ostream& os, ChildResult r);

}  // namespace korvan::testing
