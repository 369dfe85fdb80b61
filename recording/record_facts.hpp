// What a front end knows of a listed record without reading it again: decoded
// once, when the scan lists it, and carried with the list line and into each
// save's result.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "recording/layout.hpp"
#include "recording/record_settings.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

struct RecordFacts {
  std::int16_t modeCode = 0;
  const SensorModeRow* mode = nullptr;  // nullptr: a code outside the ten known modes
  bool calendarDate = false;            // the header's date is a calendar date
  std::uint32_t EventCount = 0;         // what the header says
  std::uint32_t entriesPresent = 0;     // entries whose bytes the mode reads lie inside the file

  bool knownMode() const { return mode != nullptr; }
  // The mode's name, or RECORD for an unknown mode: what file names are made of.
  std::string_view modeName() const { return mode != nullptr ? mode->name : kUnknownModeName; }
  // Fewer entries in the file than the header says (an unknown mode has none to miss).
  bool cutShort() const { return mode != nullptr && entriesPresent < EventCount; }
};

// How many of a record's entries have the bytes their mode reads (`need`) inside
// the file.
std::uint32_t EntriesPresent(std::int64_t fileSize, std::int64_t bodyStart, std::size_t need,
                             std::uint32_t eventCount);

// The facts of the record at recordOffset of a file of fileSize bytes, from its
// header and the settings decoded from it.
RecordFacts FactsOf(std::span<const std::uint8_t, kHeaderSize> header,
                    const RecordSettings& settings, std::int64_t fileSize,
                    std::int64_t recordOffset);

}  // namespace korvan
