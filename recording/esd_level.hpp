// The ESD sensors' level conversion: a 16-bit level count to volts, through the
// record's decibel scale (20 kV sensor) or its ten-point calibration table.
#pragma once

#include <cstdint>

#include "recording/record_settings.hpp"

namespace korvan {

// The level in volts of an ESD_CDM, ESD_MM, ESD_HBM or ESD_20kV_CDM reading,
// 0 to 999 (calibration table) or 0 to 20000 (20 kV sensor); 0 for a record
// whose CountsPerDb is 0. A Distance no integer correction can hold gives no
// distance correction.
std::int16_t ConvertEsdLevel(std::int16_t raw, const RecordSettings& settings);

// The decade value of a count: its level on the record's decibel scale divided
// by 20, rounded to single precision. The count minus ZeroDbCount is exact.
// CountsPerDb must not be 0.
float DecadeValue(std::int64_t count, const RecordSettings& settings);

// A raw ESD voltage: 10 to the power of the decade value, times the sensor's
// factor, each rounded to single precision. Infinite when it exceeds a float.
float RawEsdVoltage(float decade, double factor);

// The 20 kV sensor's cap: 99.9 V or more (inf included) reads 99.99 V.
float CapTwentyKvVoltage(float volts);

// The ranges' limits: a level of the calibration table reads 999 V at or
// above its top and 5 V below its first count; the 20 kV sensor's level reads
// 20000 V at or above its top, its raw voltage 99.99 V.
inline constexpr std::int16_t kCalibratedTop = 999;
inline constexpr std::int16_t kCalibratedFloor = 5;
inline constexpr std::int16_t kTwentyKvTop = 20000;
inline constexpr float kTwentyKvRawTop = 99.99F;

// The raw factors: volts per unit of the amplitude ratio.
inline constexpr double kEsdRawFactor = 0.015;
inline constexpr double kTwentyKvRawFactor = 0.1;

}  // namespace korvan
