// The ESD family: one value column, volts, from the reading in entry bytes 0
// and 1.
//
// | Mode         | Value                                    | Column  |
// |--------------|------------------------------------------|---------|
// | ESD_CDM      | ConvertEsdLevel (calibration table)      | "%3d"   |
// | ESD_MM       | ConvertEsdLevel (calibration table)      | "%3d"   |
// | ESD_HBM      | ConvertEsdLevel (calibration table)      | "%3d"   |
// | ESD_20kV_CDM | ConvertEsdLevel (20 kV decibel scale)    | "%3d"   |
// | ESD_RAW      | raw voltage, factor 0.015, no limit      | "%4.3f" |
// | ESD_20kV_RAW | raw voltage, factor 0.1, capped at 99.99 | "%4.3f" |
#include "export/column_text.hpp"
#include "export/esd_level.hpp"
#include "export/mode_columns.hpp"
#include "recording/bytes.hpp"

namespace korvan {

namespace {

// The reading and the time stamp.
constexpr std::size_t kEsdBytesRead = 5;

class EsdColumns : public ValueColumns {
 public:
  EsdColumns(const RecordSettings& settings, Notation notation)
      : settings_(settings), notation_(notation) {}

  ColumnLayout layout() const final { return ColumnLayout::Esd; }
  std::size_t bytesRead() const final { return kEsdBytesRead; }
  std::string_view unit() const final { return "V"; }
  std::optional<double> limit() const final { return std::nullopt; }

  void Append(std::span<const std::uint8_t, kEntrySize> entry, TextBuffer& out) const final {
    AppendColumns(out, Values(entry), notation_);
  }

  EntryValues Values(std::span<const std::uint8_t, kEntrySize> entry) const final {
    if (!HasDecibelScale(settings_)) return EmptyValues(1);
    EntryValues values;
    values.count = 1;
    values.columns[0] = {ColumnValue::State::Number, Volts(bytes::I16(entry, 0))};
    return values;
  }

 protected:
  const RecordSettings& settings() const { return settings_; }

 private:
  virtual double Volts(std::int16_t reading) const = 0;

  RecordSettings settings_;
  Notation notation_;
};

class LevelColumns final : public EsdColumns {
 public:
  explicit LevelColumns(const RecordSettings& settings) : EsdColumns(settings, Notation::Integer) {}

 private:
  double Volts(std::int16_t reading) const override { return ConvertEsdLevel(reading, settings()); }
};

// The reading as decibels above ZeroDbCount, turned into an amplitude ratio
// and scaled to volts; never negative, infinite beyond a float.
class RawColumns final : public EsdColumns {
 public:
  RawColumns(const RecordSettings& settings, double factor, bool capped)
      : EsdColumns(settings, Notation::Fixed), factor_(factor), capped_(capped) {}

 private:
  double Volts(std::int16_t reading) const override {
    const float volts = RawEsdVoltage(DecadeValue(reading, settings()), factor_);
    return capped_ ? CapTwentyKvVoltage(volts) : volts;
  }

  double factor_;
  bool capped_;
};

}  // namespace

std::unique_ptr<ValueColumns> MakeEsdLevelColumns(const RecordSettings& settings) {
  return std::make_unique<LevelColumns>(settings);
}

std::unique_ptr<ValueColumns> MakeEsdRawColumns(const RecordSettings& settings) {
  return std::make_unique<RawColumns>(settings, kEsdRawFactor, false);
}

std::unique_ptr<ValueColumns> MakeTwentyKvRawColumns(const RecordSettings& settings) {
  return std::make_unique<RawColumns>(settings, kTwentyKvRawFactor, true);
}

}  // namespace korvan
