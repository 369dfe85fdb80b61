// What the four peak-and-average modes (EMI_EF, EMI_PD, EMI_EIRP, RF) share:
// the two readings of an entry, the level in decibels, and the two columns with
// the four-way choice between a number and "Overflow".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "export/column_text.hpp"
#include "export/value_columns.hpp"

namespace korvan {

// Entry bytes 1 and 0, signed.
inline std::int16_t PeakReading(std::span<const std::uint8_t, kEntrySize> entry) {
  return static_cast<std::int16_t>(entry[0] | (entry[1] << 8));
}
// Entry bytes 7 and 5, signed; byte 6 between them takes no part.
inline std::int16_t AverageReading(std::span<const std::uint8_t, kEntrySize> entry) {
  return static_cast<std::int16_t>(entry[5] | (entry[7] << 8));
}

// (reading − ZeroDbCount) / CountsPerDb: the difference exact, the quotient
// stored as a double. CountsPerDb must not be 0.
double DecibelLevel(std::int16_t reading, const RecordSettings& settings);

class PeakAverageColumns : public ValueColumns {
 public:
  PeakAverageColumns(const RecordSettings& settings, std::string_view unit,
                     std::optional<double> limit, Notation notation)
      : settings_(settings), unit_(unit), limit_(limit), notation_(notation) {}

  ColumnLayout layout() const final { return ColumnLayout::PeakAverage; }
  std::size_t bytesRead() const final { return kEntrySize; }
  std::string_view unit() const final { return unit_; }
  std::optional<double> limit() const final { return limit_; }

  void Append(std::span<const std::uint8_t, kEntrySize> entry, TextBuffer& out) const final;
  EntryValues Values(std::span<const std::uint8_t, kEntrySize> entry) const final;

 protected:
  const RecordSettings& settings() const { return settings_; }

 private:
  // The value of one reading, compared with the limit as it stands.
  virtual double Value(std::int16_t reading) const = 0;

  RecordSettings settings_;
  std::string_view unit_;
  std::optional<double> limit_;
  Notation notation_;
};

}  // namespace korvan
