// The EMI sensor in power density and in EIRP mode: a peak and an average
// column per entry, from the field strength E in V/m of each reading (as the
// field strength mode computes it at scale code 0).
//
// clang-format off
// | Mode     | Code | Summary part                                 | Value                            | Limit  | Column  |
// |----------|------|----------------------------------------------|----------------------------------|--------|---------|
// | EMI_PD   | 8    | Power Density mode, W/m2, 10 reference chars | (E × E) × 1/377 W/m²             | 1.07   | "%4.3e" |
// | EMI_EIRP | 9    | EIRP mode, W, distance Options × 0.25 m      | (Options × 0.25 × E)² × 1/30 W   | 5600.0 | "%4.3f" |
// clang-format on
//
// The power density part ends, when it has a reference, with the unit "W/cm2;"
// written over its last ';' and what follows it. Both parts carry the record
// and averaging intervals.
//
// Every step's result is stored as a double; within a step the arithmetic is
// extended and the constants are doubles.
#include "recording/numeric.hpp"
#include "recording/sensor_families.hpp"

namespace korvan {

namespace {

using Kind = SummaryPiece::Kind;
using numeric::Extended;

constexpr SummaryPiece kPowerDensity[] = {
    {Kind::Text, "EMI  Sensor;Power Density mode; Values in W/m2;"},
    kIntervalPiece,
    {Kind::Reference, {}, header::kReferenceText, 10},
    {Kind::PdUnit},
};
constexpr SummaryPiece kEirp[] = {
    {Kind::Text, "EMI  Sensor; EIRP mode; Values in W;"},
    {Kind::EirpDistance},
    kIntervalPiece,
};

constexpr double kFreeSpaceAdmittance = 0.0026525198938992;  // 1/377 Ω
constexpr double kMetresPerOption = 0.25;
constexpr double kEirpFactor = 0.0333333333333333;  // 1/30

constexpr double kPowerDensityLimit = 1.07;  // W/m²
constexpr double kEirpLimit = 5600.0;        // W

// UTF-8.
constexpr std::string_view kPowerDensityUnit = "W/m\xC2\xB2";
constexpr std::string_view kWatts = "W";
constexpr std::string_view kUnits[] = {kPowerDensityUnit, kWatts};

// The square first. Options plays no part.
double PowerDensity(std::int16_t reading, const RecordSettings& s) {
  const Extended e = FieldStrength(reading, s);
  return numeric::Double((e * e) * static_cast<Extended>(kFreeSpaceAdmittance));
}

double Eirp(std::int16_t reading, const RecordSettings& s) {
  // Options is the signed distance in quarter metres. At distance 0 every
  // value is 0, an infinite field strength included (0 × inf has no value).
  const auto quarters = static_cast<std::int8_t>(s.Options);
  if (quarters == 0) return 0.0;
  const Extended e = FieldStrength(reading, s);
  const double product = numeric::Double(static_cast<Extended>(quarters) *
                                         static_cast<Extended>(kMetresPerOption) * e);
  const double square =
      numeric::Double(static_cast<Extended>(product) * static_cast<Extended>(product));
  return numeric::Double(static_cast<Extended>(square) * static_cast<Extended>(kEirpFactor));
}

ValueColumns PowerDensityColumns(const RecordSettings& s) {
  return {ColumnLayout::PeakAverage, kPowerDensityUnit, kPowerDensityLimit,
          Notation::Exponent,        PowerDensity,      s};
}

ValueColumns EirpColumns(const RecordSettings& s) {
  return {ColumnLayout::PeakAverage, kWatts, kEirpLimit, Notation::Fixed, Eirp, s};
}

constexpr SensorModeRow kModes[] = {
    {SensorMode::EMI_PD, "EMI_PD", kPowerDensity, PowerDensityColumns},
    {SensorMode::EMI_EIRP, "EMI_EIRP", kEirp, EirpColumns},
};

}  // namespace

constinit const SensorFamily kEmiPowerFamily{"EMI power density and EIRP", kModes, DecodeEmiScale,
                                             kUnits};

}  // namespace korvan
