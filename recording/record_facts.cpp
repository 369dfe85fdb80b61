#include "recording/record_facts.hpp"

#include <algorithm>

#include "recording/record_date.hpp"

namespace korvan {

std::uint32_t EntriesPresent(std::int64_t fileSize, std::int64_t bodyStart, std::size_t need,
                             std::uint32_t eventCount) {
  const std::int64_t room = fileSize - bodyStart - static_cast<std::int64_t>(need);
  if (room < 0) return 0;
  const std::int64_t fit = room / static_cast<std::int64_t>(kEntrySize) + 1;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(fit, eventCount));
}

RecordFacts FactsOf(std::span<const std::uint8_t, kHeaderSize> header,
                    const RecordSettings& settings, std::int64_t fileSize,
                    std::int64_t recordOffset) {
  RecordFacts facts;
  facts.modeCode = settings.SensorMode;
  facts.mode = FindSensorMode(settings.SensorMode);
  facts.calendarDate = RecordDate(header).has_value();
  facts.EventCount = settings.EventCount;
  if (facts.mode != nullptr) {
    facts.entriesPresent =
        EntriesPresent(fileSize, recordOffset + kEntryOffset,
                       EntryBytesRead(facts.mode->columns(settings).layout), settings.EventCount);
  }
  return facts;
}

}  // namespace korvan
