#include "export/value_columns.hpp"

#include <array>

#include "export/mode_columns.hpp"

namespace korvan {

namespace {

struct ModeMaker {
  SensorMode mode;
  std::unique_ptr<ValueColumns> (*make)(const RecordSettings&);
};

constexpr std::array<ModeMaker, 10> kMakers{{
    {SensorMode::ESD_CDM, MakeEsdLevelColumns},
    {SensorMode::ESD_MM, MakeEsdLevelColumns},
    {SensorMode::ESD_HBM, MakeEsdLevelColumns},
    {SensorMode::ESD_20kV_CDM, MakeEsdLevelColumns},
    {SensorMode::ESD_RAW, MakeEsdRawColumns},
    {SensorMode::ESD_20kV_RAW, MakeTwentyKvRawColumns},
    {SensorMode::EMI_EF, MakeFieldStrengthColumns},
    {SensorMode::EMI_PD, MakePowerDensityColumns},
    {SensorMode::EMI_EIRP, MakeEirpColumns},
    {SensorMode::RF, MakeRfColumns},
}};

}  // namespace

std::unique_ptr<ValueColumns> MakeValueColumns(const RecordSettings& settings) {
  for (const auto& maker : kMakers) {
    if (static_cast<std::int16_t>(maker.mode) == settings.SensorMode) return maker.make(settings);
  }
  return nullptr;
}

}  // namespace korvan
