#include "export/views/value_distribution.hpp"

#include <algorithm>
#include <tuple>

namespace korvan {

namespace {

constexpr std::size_t kReadings = 1 << 16;

bool Before(const ValueCount& a, const ValueCount& b) {
  return std::tuple(a.value.state, a.value.value) < std::tuple(b.value.state, b.value.value);
}

}  // namespace

ReadingCounts::ReadingCounts(std::size_t series) : series_(std::min<std::size_t>(series, 2)) {
  for (std::size_t s = 0; s < series_; ++s) counts_[s].assign(kReadings, 0);
}

std::array<std::vector<ValueCount>, 2> ReadingCounts::Distribution(
    const ValueColumns& columns) const {
  std::array<std::vector<ValueCount>, 2> out;
  for (std::size_t s = 0; s < series_; ++s) {
    for (std::size_t r = 0; r < kReadings; ++r) {
      if (counts_[s][r] == 0) continue;
      out[s].push_back({columns.Value(static_cast<std::int16_t>(r)), counts_[s][r]});
    }
    // Different readings can give the same value: one count each.
    std::sort(out[s].begin(), out[s].end(), Before);
    std::vector<ValueCount> merged;
    for (const ValueCount& v : out[s]) {
      if (!merged.empty() && !Before(merged.back(), v)) {
        merged.back().count += v.count;
      } else {
        merged.push_back(v);
      }
    }
    out[s] = std::move(merged);
  }
  return out;
}

}  // namespace korvan
