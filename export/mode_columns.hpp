// The value columns of each sensor-mode family, one maker per mode; the table
// in value_columns.cpp picks the maker by mode code.
#pragma once

#include <memory>

#include "export/value_columns.hpp"

namespace korvan {

// A CountsPerDb of 0 (equal upper and lower level counts) gives the decibel
// scale no slope: every value field of such a record is written empty.
inline bool HasDecibelScale(const RecordSettings& settings) {
  return settings.CountsPerDb != 0;
}

// ESD_CDM, ESD_MM, ESD_HBM, ESD_20kV_CDM: whole volts from ConvertEsdLevel.
std::unique_ptr<ValueColumns> MakeEsdLevelColumns(const RecordSettings& settings);
// ESD_RAW: volts with three decimals, no limit.
std::unique_ptr<ValueColumns> MakeEsdRawColumns(const RecordSettings& settings);
// ESD_20kV_RAW: volts with three decimals, capped at 99.99.
std::unique_ptr<ValueColumns> MakeTwentyKvRawColumns(const RecordSettings& settings);

// EMI_EF: V/m at scale code 0, dBµV/m otherwise.
std::unique_ptr<ValueColumns> MakeFieldStrengthColumns(const RecordSettings& settings);
// EMI_PD: W/m².
std::unique_ptr<ValueColumns> MakePowerDensityColumns(const RecordSettings& settings);
// EMI_EIRP: W.
std::unique_ptr<ValueColumns> MakeEirpColumns(const RecordSettings& settings);

// RF: mV, dBµV or dBm by scale code.
std::unique_ptr<ValueColumns> MakeRfColumns(const RecordSettings& settings);

}  // namespace korvan
