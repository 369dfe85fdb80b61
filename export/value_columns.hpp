// The value columns of an event line, by sensor mode: what one entry's reading
// or readings become and how they are printed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "recording/layout.hpp"
#include "recording/record_settings.hpp"
#include "recording/text_buffer.hpp"

namespace korvan {

enum class ColumnLayout {
  Esd,          // "   Number,   Time, Value(V),"
  PeakAverage,  // "   Number,   Time,   Peak,   Average,"
};

// One printed value as a number, for a chart.
struct ColumnValue {
  enum class State { Number, Overflow, Empty };
  State state = State::Empty;
  double value = 0;  // the number printed; for Overflow the mode's limit
};

struct EntryValues {
  std::size_t count = 0;  // 1 in the ESD modes, 2 (peak, average) in the others
  std::array<ColumnValue, 2> columns{};
};

class ValueColumns {
 public:
  virtual ~ValueColumns() = default;
  virtual ColumnLayout layout() const = 0;
  // How many leading bytes of an entry the mode reads (5 in the ESD modes, 8 in
  // the others): an entry is present when they lie inside the file.
  virtual std::size_t bytesRead() const = 0;
  // The unit of the values, for a chart axis ("V", "V/m", "dBµV/m" as UTF-8 …).
  virtual std::string_view unit() const = 0;
  // The overflow limit, where the mode has one.
  virtual std::optional<double> limit() const = 0;

  // Appends the entry's value columns, each followed by a comma, and CR LF.
  virtual void Append(std::span<const std::uint8_t, kEntrySize> entry, TextBuffer& out) const = 0;
  // The same values as numbers.
  virtual EntryValues Values(std::span<const std::uint8_t, kEntrySize> entry) const = 0;
};

// The value columns of the record's mode, or nullptr for a code outside the ten
// known modes.
std::unique_ptr<ValueColumns> MakeValueColumns(const RecordSettings& settings);

}  // namespace korvan
