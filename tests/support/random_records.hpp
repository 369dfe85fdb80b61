// Random records of every mode, for the comparisons of the export with the
// plain one and of korvan-convert with the core.
#pragma once

#include <cstdint>
#include <random>

#include "tools/recording_builder.hpp"

namespace korvan::testing {

class RandomRecords {
 public:
  explicit RandomRecords(std::uint32_t seed) : rng(seed) {}

  std::uint8_t byte() { return static_cast<std::uint8_t>(rng() & 0xFF); }
  std::uint16_t u16(int lo, int hi) {
    return static_cast<std::uint16_t>(std::uniform_int_distribution<int>(lo, hi)(rng));
  }

  // Random header bytes first, then the fields that make the record
  // plausible: a mode (the ten and two unknown codes), a decibel scale
  // (anything, flat, or a plausible slope), distance, options, attenuation
  // and a calibration table, each now and then.
  build::Record Header();
  // An entry with random time bytes whose readings are mostly near the scales
  // Header() makes (0 to 6000), else anything.
  build::Entry Entry();

  std::mt19937 rng;
};

}  // namespace korvan::testing
