#include "export/peak_average.hpp"

#include "export/mode_columns.hpp"
#include "recording/bytes.hpp"
#include "recording/numeric.hpp"

namespace korvan {

std::int16_t PeakReading(std::span<const std::uint8_t, kEntrySize> entry) {
  return bytes::I16(entry, 0);
}

std::int16_t AverageReading(std::span<const std::uint8_t, kEntrySize> entry) {
  return static_cast<std::int16_t>(entry[5] | (entry[7] << 8));
}

double DecibelLevel(std::int16_t reading, const RecordSettings& settings) {
  const std::int32_t counts = reading - settings.ZeroDbCount;
  return numeric::Double(static_cast<numeric::Extended>(counts) /
                         static_cast<numeric::Extended>(settings.CountsPerDb));
}

void PeakAverageColumns::Append(std::span<const std::uint8_t, kEntrySize> entry,
                                TextBuffer& out) const {
  AppendColumns(out, Values(entry), notation_);
}

EntryValues PeakAverageColumns::Values(std::span<const std::uint8_t, kEntrySize> entry) const {
  if (!HasDecibelScale(settings_)) return EmptyValues(2);
  EntryValues values;
  values.count = 2;
  values.columns[0] = Limited(Value(PeakReading(entry)), limit_);
  values.columns[1] = Limited(Value(AverageReading(entry)), limit_);
  return values;
}

}  // namespace korvan
