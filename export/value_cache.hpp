// The value columns of a long record, remembered by reading: each column's
// value is a function of its own 16-bit reading (the ESD reading or the peak in
// entry bytes 0 and 1, the average in bytes 5 and 7) under the record's
// settings, so a record of millions of entries computes each distinct reading
// once instead of once per entry.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "export/peak_average.hpp"
#include "export/value_columns.hpp"

namespace korvan {

class ValueCache {
 public:
  explicit ValueCache(const ValueColumns& columns)
      : columns_(columns), count_(columns.layout() == ColumnLayout::Esd ? 1 : 2) {
    for (std::size_t c = 0; c < count_; ++c) slots_[c].resize(kReadings);
  }

  // What columns.Values(entry) gives, from the cache where each column's
  // reading has been met before.
  EntryValues Values(std::span<const std::uint8_t, kEntrySize> entry) {
    // Column 0 reads what PeakReading reads: an ESD entry's reading too.
    const std::array<std::uint16_t, 2> readings{static_cast<std::uint16_t>(PeakReading(entry)),
                                                static_cast<std::uint16_t>(AverageReading(entry))};
    EntryValues v;
    v.count = count_;
    bool known = true;
    for (std::size_t c = 0; c < count_; ++c) {
      const Slot& slot = slots_[c][readings[c]];
      known = known && slot.known;
      v.columns[c] = slot.value;
    }
    if (known) return v;
    v = columns_.Values(entry);
    for (std::size_t c = 0; c < count_; ++c) slots_[c][readings[c]] = {v.columns[c], true};
    return v;
  }

 private:
  static constexpr std::size_t kReadings = 1 << 16;
  struct Slot {
    ColumnValue value;
    bool known = false;
  };

  const ValueColumns& columns_;
  std::size_t count_;
  std::array<std::vector<Slot>, 2> slots_;  // per column, indexed by the reading's 16 bits
};

}  // namespace korvan
