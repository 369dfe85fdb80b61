#include "recording/progress.hpp"

namespace korvan {

bool Progress::Due() {
  // Reading the clock on every block or entry would cost more than the work
  // itself; look at it every 64th call.
  if ((calls_++ & 63U) != 0) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(20)) return false;
  last_ = now;
  return true;
}

}  // namespace korvan
