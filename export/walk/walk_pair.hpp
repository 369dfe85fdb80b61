// Two consumers of one walk: each entry is read once and handed to both, so
// that an output and the statistics of the same record cost one pass.
#pragma once

#include <system_error>

#include "export/walk/record_walk.hpp"

namespace korvan {

template <WalkConsumer First, WalkConsumer Second>
class WalkPair {
 public:
  WalkPair(First& first, Second& second) : first_(first), second_(second) {}

  bool Begin(const WalkedRecord& record) { return first_.Begin(record) && second_.Begin(record); }
  bool Take(const WalkEntry& entry) { return first_.Take(entry) && second_.Take(entry); }
  // Both end, whatever the first's end gave.
  bool End() {
    const bool first = first_.End();
    const bool second = second_.End();
    return first && second;
  }
  std::error_code OutputError() const {
    const std::error_code first = first_.OutputError();
    return first ? first : second_.OutputError();
  }

 private:
  First& first_;
  Second& second_;
};

}  // namespace korvan
