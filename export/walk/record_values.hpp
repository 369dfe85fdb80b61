// The values of a record's entries, remembered by reading. A value is a
// function of its column's 16-bit reading alone under the record's settings
// (both columns of a peak-and-average mode convert their readings the same
// way), so a record of millions of entries computes each distinct reading's
// value once instead of once per entry.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "recording/layout.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

using Entry = std::array<std::uint8_t, kEntrySize>;

class RecordValues {
 public:
  // Remembers what it makes when `remember`: worth it for a long record, while
  // a short one would spend more on the table than on its entries.
  RecordValues(const ValueColumns& columns, bool remember);

  const ValueColumns& columns() const { return columns_; }
  std::size_t count() const { return columns_.count(); }

  // The value of a reading, as the CSV prints it.
  ColumnValue Value(std::int16_t reading) {
    if (values_ != nullptr) {
      const ValueSlot& slot = values_[Index(reading)];
      if (slot.known) return {slot.state, slot.value};
    }
    return MakeValue(reading);
  }
  ColumnValue Value(std::size_t column, const Entry& entry) {
    return Value(ReadingOf(column, entry));
  }

 private:
  static constexpr std::size_t kReadings = std::size_t{1} << 16;

  struct ValueSlot {
    double value;
    ColumnValue::State state;
    bool known;
  };
  // A zeroed table from calloc: the system hands out zero pages as they are
  // first touched, so the table costs only what a record's readings use of it.
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };

  static std::size_t Index(std::int16_t reading) { return static_cast<std::uint16_t>(reading); }
  ColumnValue MakeValue(std::int16_t reading);

  ValueColumns columns_;
  std::unique_ptr<ValueSlot[], Free> values_;  // by the reading's 16 bits
};

}  // namespace korvan
