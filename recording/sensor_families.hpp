// What the family files share with the one table that lists them: each
// family's own table, and the pieces of the peak-and-average families.
#pragma once

#include <cstdint>

#include "recording/numeric.hpp"
#include "recording/record_settings.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

// One per family file.
extern const SensorFamily kEsdFamily;
extern const SensorFamily kEmiFieldStrengthFamily;
extern const SensorFamily kEmiPowerFamily;
extern const SensorFamily kRfFamily;

// (reading − ZeroDbCount) / CountsPerDb: the difference exact, the quotient
// stored as a double. The first step of every peak-and-average value.
// CountsPerDb must not be 0.
double DecibelLevel(std::int16_t reading, const RecordSettings& settings);

// The decibel scale of the upper and lower level counts as the ESD and EMI
// sensors store it: CountsPerDb is countsPerDbPerCount × (upper − lower) in
// single precision, and ZeroDbCount lies upperLevel dB of that slope below the
// upper count, truncated toward zero.
void SetLevelScale(std::uint16_t upper, std::uint16_t lower, numeric::Extended countsPerDbPerCount,
                   numeric::Extended upperLevel, RecordSettings& settings);

// The EMI sensor's, shared by its field strength, power density and EIRP modes:
// the calibrated level of a reading in dBµV/m, and the field strength in V/m.
double CalibratedLevel(std::int16_t reading, const RecordSettings& settings);
double FieldStrength(std::int16_t reading, const RecordSettings& settings);
// The EMI sensor's decibel scale: 0.02 × (upper − lower) counts per dB, the
// upper count standing for 26.9897 dB.
void DecodeEmiScale(std::span<const std::uint8_t, kHeaderSize> header, RecordSettings& settings);

// " Record Interval=%c%c%c%c sec; Averaging Time=%c%c%c sec;": the EMI and RF
// summary parts' common piece.
inline constexpr SummaryPiece kIntervalPiece{SummaryPiece::Kind::Interval};

}  // namespace korvan
