#include "recording/progress.hpp"

namespace korvan {

bool Progress::ClockDue() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(20)) return false;
  last_ = now;
  return true;
}

}  // namespace korvan
