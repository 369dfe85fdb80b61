#include "export/peak_average.hpp"

#include "export/mode_columns.hpp"
#include "recording/numeric.hpp"

namespace korvan {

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
