// The fixed CSV's text of each value, remembered by reading. A value is a
// function of its column's 16-bit reading alone under the record's settings
// (both columns of a peak-and-average mode convert their readings the same
// way), so a record of millions of entries formats each distinct reading once
// instead of once per entry.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "export/text/text_pieces.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

class ValueTexts {
 public:
  // Remembers what it makes when `remember`: worth it for a long record, while
  // a short one would spend more on the table than on its entries.
  ValueTexts(const ValueColumns& columns, bool remember);

  std::size_t count() const { return columns_.count(); }

  // The CSV text of column c's value with its comma ("  5,", "1.061e+00,",
  // "Overflow,", ","), with kCopyWord readable bytes past its end. Valid until
  // the next Text of the same column.
  std::string_view Text(std::size_t column, std::int16_t reading) {
    if (texts_ != nullptr) {
      const TextSlot slot = texts_[Index(reading)];
      if (slot.size != 0) return {arena_.data() + slot.offset, slot.size};
    }
    return MakeText(column, reading);
  }

 private:
  static constexpr std::size_t kReadings = std::size_t{1} << 16;
  // Longer texts (hundreds of digits from an absurd scale) are made afresh.
  static constexpr std::size_t kLongestKept = 32;

  struct TextSlot {
    std::uint32_t offset;
    std::uint32_t size;  // 0: not made yet (a text holds at least its comma)
  };
  // A zeroed table from calloc: the system hands out zero pages as they are
  // first touched, so the table costs only what a record's readings use of it.
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };

  static std::size_t Index(std::int16_t reading) { return static_cast<std::uint16_t>(reading); }
  std::string_view MakeText(std::size_t column, std::int16_t reading);

  ValueColumns columns_;
  std::unique_ptr<TextSlot[], Free> texts_;  // by the reading's 16 bits
  std::string arena_;                 // the texts kept, one after the other, then kCopyWord bytes
  std::array<std::string, 2> fresh_;  // per column: a text not kept, with its copy room
};

}  // namespace korvan
