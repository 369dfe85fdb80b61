// The values of a record's entries, and each value's text in the CSV,
// remembered by reading. A value is a function of its column's 16-bit reading
// alone under the record's settings (both columns of a peak-and-average mode
// convert their readings the same way), so a record of millions of entries
// computes and formats each distinct reading once instead of once per entry.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "recording/layout.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

using Entry = std::array<std::uint8_t, kEntrySize>;

// Texts are copied in whole words of this size: every text handed out has that
// many readable bytes past its end.
inline constexpr std::size_t kCopyWord = 16;

class RecordValues {
 public:
  // Remembers what it makes when `remember`: worth it for a long record, while
  // a short one would spend more on the tables than on its entries.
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

  // The CSV text of column c's value with its comma ("  5,", "1.061e+00,",
  // "Overflow,", ","). Valid until the next Text of the same column.
  std::string_view Text(std::size_t column, std::int16_t reading) {
    if (texts_ != nullptr) {
      const TextSlot slot = texts_[Index(reading)];
      if (slot.size != 0) return {arena_.data() + slot.offset, slot.size};
    }
    return MakeText(column, reading);
  }
  std::string_view Text(std::size_t column, const Entry& entry) {
    return Text(column, ReadingOf(column, entry));
  }

 private:
  static constexpr std::size_t kReadings = std::size_t{1} << 16;
  // Longer texts (hundreds of digits from an absurd scale) are made afresh.
  static constexpr std::size_t kLongestKept = 32;

  struct ValueSlot {
    double value;
    ColumnValue::State state;
    bool known;
  };
  struct TextSlot {
    std::uint32_t offset;
    std::uint32_t size;  // 0: not made yet (a text holds at least its comma)
  };
  // Zeroed tables from calloc: the system hands out zero pages as they are
  // first touched, so a table costs only what a record's readings use of it.
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  template <class T>
  using Table = std::unique_ptr<T[], Free>;
  template <class T>
  static Table<T> ZeroedTable();

  static std::size_t Index(std::int16_t reading) { return static_cast<std::uint16_t>(reading); }
  ColumnValue MakeValue(std::int16_t reading);
  std::string_view MakeText(std::size_t column, std::int16_t reading);

  ValueColumns columns_;
  Table<ValueSlot> values_;  // by the reading's 16 bits
  Table<TextSlot> texts_;
  std::string arena_;                 // the texts kept, one after the other, then kCopyWord bytes
  std::array<std::string, 2> fresh_;  // per column: a text not kept, with its copy room
};

}  // namespace korvan
