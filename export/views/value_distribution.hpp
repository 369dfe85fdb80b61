// Each series' values over a whole record, counted while it is read: how many
// entries hold each distinct value. A series' value is a function of its own
// 16-bit reading, so counting the readings is enough, and the counts of a
// record of any length fit in one table per series.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "recording/layout.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

// A distinct value of a series and how many entries hold it.
struct ValueCount {
  ColumnValue value;
  std::uint32_t count = 0;
};

class ReadingCounts {
 public:
  explicit ReadingCounts(std::size_t series);

  void Add(std::span<const std::uint8_t, kEntrySize> entry) {
    for (std::size_t s = 0; s < series_; ++s)
      ++counts_[s][static_cast<std::uint16_t>(ReadingOf(s, entry))];
  }

  // The values met, each once with its count: numbers in increasing order, then
  // overflows, infinite and empty values.
  std::array<std::vector<ValueCount>, 2> Distribution(const ValueColumns& columns) const;

 private:
  std::size_t series_;
  std::array<std::vector<std::uint32_t>, 2> counts_;  // per series, by the reading's 16 bits
};

}  // namespace korvan
