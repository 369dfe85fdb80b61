// The sensor families as tables: for each mode of a family its code, the name a
// save proposes, the pieces of its summary line, and what its entries' readings
// become and how they are printed. The header decoder, the export and the chart
// all read a record's mode from here; each family's file reads like its table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "recording/layout.hpp"
#include "recording/record_settings.hpp"

namespace korvan {

// One printed value as a number, with what the CSV writes for it.
struct ColumnValue {
  enum class State : std::uint8_t {
    Number,    // the number, printed in the mode's notation
    Overflow,  // "Overflow": above the mode's limit; the number is the limit
    Infinite,  // beyond a float or a double: printed as printf prints it ("inf")
    None,      // an empty field: the record's decibel scale has no slope
  };
  State state = State::None;
  double value = 0;
};

// How a mode prints its numbers.
enum class Notation {
  Integer,   // "%3d"
  Fixed,     // "%4.3f"
  Exponent,  // "%4.3e"
};

// The value columns of a record: what each 16-bit reading becomes under the
// record's settings, and how it is printed. Every column of a mode converts its
// reading the same way, so a value is a function of its reading alone.
struct ValueColumns {
  ColumnLayout layout = ColumnLayout::Esd;
  std::string_view unit;  // UTF-8 ("V", "V/m", "dBµV/m", "W/m²", ...)
  std::optional<double> limit;
  Notation notation = Notation::Fixed;
  // The number of a reading, before the limit is applied. CountsPerDb is not 0.
  double (*convert)(std::int16_t reading, const RecordSettings& settings) = nullptr;
  RecordSettings settings;
  // Where the range saturates, for the modes whose conversion clamps a value
  // to a number of its own rather than an overflow: a value at or above `top`
  // stands for anything there or above, one at or below `floor` for anything
  // there or below. The overflow limit is the top of the others.
  std::optional<double> top = std::nullopt;
  std::optional<double> floor = std::nullopt;

  // 1 in the ESD modes, 2 (peak, average) in the others.
  std::size_t count() const { return layout == ColumnLayout::Esd ? 1 : 2; }
  // "Value", or "Peak" and "Average".
  std::string_view name(std::size_t column) const;
  // The value of a reading: a number, an overflow (strictly above the limit), an
  // infinite number, or none when the record's decibel scale has no slope.
  ColumnValue Value(std::int16_t reading) const;
};

// Column c's reading of an entry: the ESD reading or the peak (entry bytes 0
// and 1), or the average (bytes 5 and 7), each signed.
inline std::int16_t ReadingOf(std::size_t column, std::span<const std::uint8_t, kEntrySize> e) {
  return column == 0
             ? static_cast<std::int16_t>(e[entry::kReading] | (e[entry::kReading + 1] << 8))
             : static_cast<std::int16_t>(e[entry::kAverageLow] | (e[entry::kAverageHigh] << 8));
}

// The four-way choice's test: a value strictly above the limit overflows (and
// then carries the limit); a value equal to it is a number. A value beyond the
// range of a double, or no number at all, is infinite where no limit took it.
ColumnValue Limited(double value, std::optional<double> limit);

// One piece of a mode's part of the summary line. Characters are header bytes
// copied as they stand.
struct SummaryPiece {
  enum class Kind {
    Text,            // text
    Chars,           // text, then `count` header bytes from `at`
    DistanceInches,  // "   Distance=%4.1f\";" with Distance
    DistanceMetres,  // "   Distance=%4.1fm;" with 0.01 × Distance
    EirpDistance,    // "   Distance=%4.2fm;" with Options, signed, × 0.25
    OptionBit,       // choice[0] when bit `at` of Options is set, else choice[1]
    ByOptions,       // choice[Options] for the choices there are; nothing beyond them
    ByByte,          // choice[0] when header byte `at` is not 0, else choice[1]
    Interval,        // " Record Interval=%c%c%c%c sec; Averaging Time=%c%c%c sec;"
    Reference,       // " Reference =" and `count` characters from `at`, when ReferenceFlag is set
    PdUnit,          // with a reference: "W/cm2;" in place of the last ';' and what follows it
  };
  Kind kind = Kind::Text;
  std::string_view text = {};
  std::size_t at = 0;
  std::size_t count = 0;
  std::array<std::string_view, 3> choice = {};
  // OptionBit only: the choice also sets RemoteAntenna (the 20 kV sensor's antenna).
  bool remoteAntenna = false;
};

// One mode of a family.
struct SensorModeRow {
  SensorMode code;
  std::string_view name;  // the name a save proposes: "ESD_CDM", "RF", ...
  std::span<const SummaryPiece> summary;
  // The record's value columns under its settings.
  ValueColumns (*columns)(const RecordSettings& settings);
};

// A family: its modes, the rule that turns the header's upper and lower
// level counts into the record's decibel scale (CountsPerDb, ZeroDbCount and,
// for the ESD sensors, CalibrationCounts), and every unit its records' values
// can be in (UTF-8, as ValueColumns::unit spells it).
struct SensorFamily {
  std::string_view name;
  std::span<const SensorModeRow> modes;
  void (*decodeScale)(std::span<const std::uint8_t, kHeaderSize> header, RecordSettings& settings);
  std::span<const std::string_view> units;
};

// Every family.
std::span<const SensorFamily* const> SensorFamilies();

// The mode of a code, or nullptr for a code outside the ten known modes.
const SensorModeRow* FindSensorMode(std::int16_t code);

// The mode's name, or nothing for a code outside the ten known modes.
std::optional<std::string_view> SensorModeName(std::int16_t code);

// The name a record of a code outside the ten known modes goes by in file names
// and chart titles.
inline constexpr std::string_view kUnknownModeName = "RECORD";

// The decibel scale rule of a code's group, by range: below 7 the ESD sensors'
// (the undefined codes 4 to 6 and every negative code too), 7 to 9 the EMI
// sensor's, 10 the RF sensor's; nullptr from 11 on, which leaves the scale unset.
using DecibelScaleRule = void (*)(std::span<const std::uint8_t, kHeaderSize> header,
                                  RecordSettings& settings);
DecibelScaleRule DecibelScaleOf(std::int16_t code);

// The record's value columns, or nothing for a code outside the ten known modes.
std::optional<ValueColumns> ValueColumnsOf(const RecordSettings& settings);

}  // namespace korvan
