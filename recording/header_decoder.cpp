#include "recording/header_decoder.hpp"

#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "recording/bytes.hpp"
#include "recording/numeric.hpp"
#include "recording/record_date.hpp"
#include "recording/text_buffer.hpp"

namespace korvan {

namespace {

using numeric::Extended;
using Header = std::span<const std::uint8_t, kHeaderSize>;

// One piece of a sensor part. Characters are header bytes copied as they stand.
enum class Piece {
  Text,            // the text
  Chars,           // text, then count header bytes from offset
  DistanceInches,  // "   Distance=%4.1f\";"
  DistanceMetres,  // "   Distance=%4.1fm;" with 0.01 × Distance
  EirpDistance,    // "   Distance=%4.2fm;" with Options × 0.25
  Filter,
  Antenna,
  Interval,
  EfScale,
  RfScale,
  RfTitle,
  Reference,  // " Reference =" and count characters, when ReferenceFlag is set
  PdUnit,     // the power density unit fix-up
};

struct PieceRow {
  Piece piece;
  std::string_view text = {};
  std::size_t offset = 0;
  std::size_t count = 0;
};

struct SensorPart {
  std::int16_t code;
  std::vector<PieceRow> pieces;
};

const std::vector<SensorPart>& SensorParts() {
  static const std::vector<SensorPart> parts = [] {
    const auto esd = [](std::string_view title) {
      return std::vector<PieceRow>{{Piece::Text, title},
                                   {Piece::DistanceInches},
                                   {Piece::Filter},
                                   {Piece::Antenna},
                                   {Piece::Chars, " Reference=", 34, 3},
                                   {Piece::Text, " V;"}};
    };
    const auto raw = [](std::string_view title) {
      return std::vector<PieceRow>{{Piece::Text, title},
                                   {Piece::Filter},
                                   {Piece::Antenna},
                                   {Piece::Chars, " Reference=", 33, 5},
                                   {Piece::Text, " V;"}};
    };
    return std::vector<SensorPart>{
        {0, esd("ESD Sensor; CDM model;")},
        {1, esd("ESD Sensor; MM   model;")},
        {2, esd("ESD Sensor; HBM model;")},
        {3, raw("ESD Sensor; RAW  input;")},
        {-128,
         {{Piece::Text, "ESD Sensor 20kV; CDM model;"},
          {Piece::DistanceMetres},
          {Piece::Filter},
          {Piece::Antenna},
          {Piece::Chars, " Reference=", 33, 4},
          {Piece::Text, " V;"}}},
        {-125, raw("ESD Sensor 20kV; RAW  input;")},
        {7,
         {{Piece::Text, "EMI  Sensor; EM field mode;"},
          {Piece::EfScale},
          {Piece::Interval},
          {Piece::Reference, {}, header::kReferenceText, 8}}},
        {8,
         {{Piece::Text, "EMI  Sensor;Power Density mode; Values in W/m2;"},
          {Piece::Interval},
          {Piece::Reference, {}, header::kReferenceText, 10},
          {Piece::PdUnit}}},
        {9,
         {{Piece::Text, "EMI  Sensor; EIRP mode; Values in W;"},
          {Piece::EirpDistance},
          {Piece::Interval}}},
        {10,
         {{Piece::RfTitle},
          {Piece::RfScale},
          {Piece::Interval},
          {Piece::Reference, {}, header::kReferenceText, 8}}},
    };
  }();
  return parts;
}

void AppendChars(TextBuffer& line, Header h, std::size_t offset, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) line.Byte(h[offset + i]);
}

// "%d%d": the high and then the low nibble of a BCD byte.
void AppendBcd(TextBuffer& line, std::uint8_t b) {
  line.Int(bytes::HighNibble(b)).Int(bytes::LowNibble(b));
}

void AppendPiece(TextBuffer& line, const PieceRow& row, Header h, RecordSettings& s) {
  const std::uint8_t options = h[header::kOptions];
  switch (row.piece) {
    case Piece::Text:
      line.Append(row.text);
      break;
    case Piece::Chars:
      line.Append(row.text);
      AppendChars(line, h, row.offset, row.count);
      break;
    case Piece::DistanceInches:
      line.Append("   Distance=").Fixed(static_cast<double>(s.Distance), 4, 1).Append("\";");
      break;
    case Piece::DistanceMetres:
      line.Append("   Distance=")
          .Fixed(numeric::Double(static_cast<Extended>(0.01) * static_cast<Extended>(s.Distance)),
                 4, 1)
          .Append("m;");
      break;
    case Piece::EirpDistance:
      line.Append("   Distance=")
          .Fixed(static_cast<std::int8_t>(options) * 0.25, 4, 2)
          .Append("m;");
      break;
    case Piece::Filter:
      line.Append((options & 0x01) != 0 ? " cdm filter on;" : " cdm filter off;");
      break;
    case Piece::Antenna: {
      const bool remote = (options & 0x80) != 0;
      line.Append(remote ? " Remote  Antenna;" : " Local   Antenna;");
      if (s.SensorMode == static_cast<std::int16_t>(SensorMode::ESD_20kV_CDM)) {
        s.RemoteAntenna = remote;
      }
      break;
    }
    case Piece::Interval:
      line.Append(" Record Interval=");
      AppendChars(line, h, header::kRecordInterval, 4);
      line.Append(" sec; Averaging Time=");
      AppendChars(line, h, header::kAveragingTime, 3);
      line.Append(" sec;");
      break;
    case Piece::EfScale:
      if (options == 0) line.Append(" V/m        scale;");
      if (options == 1) line.Append(" dB\xB5V/m scale;");
      break;
    case Piece::RfScale: {
      static constexpr std::array<std::string_view, 3> kScales{" mV     scale;", " dB\xB5V scale;",
                                                               " dBm   scale;"};
      if (options < kScales.size()) line.Append(kScales[options]);
      break;
    }
    case Piece::RfTitle:
      line.Append(h[header::kAttenuation] != 0 ? "RF    Sensor;ATT;" : "RF    Sensor;");
      break;
    case Piece::Reference:
      if (h[header::kReferenceFlag] != 0) {
        line.Append(" Reference =");
        AppendChars(line, h, row.offset, row.count);
      }
      break;
    case Piece::PdUnit: {
      // Only with a reference text: the unit replaces everything from the last
      // ';' on, joining the reference text or overwriting it.
      if (h[header::kReferenceFlag] == 0) break;
      const std::string& text = line.str();
      std::size_t at = text.size();
      while (at > 0 && text[at - 1] != ';') --at;
      if (at == 0) break;  // cannot happen: the mode's title holds a ';'
      line.Truncate(at - 1);
      line.Append("W/cm2;");
      break;
    }
  }
}

void DecodeScale(Header h, RecordSettings& s) {
  const std::uint16_t upper = bytes::U16(h, header::kUpperLevelCount);
  const std::uint16_t lower = bytes::U16(h, header::kLowerLevelCount);
  const std::int32_t d = upper - lower;
  const auto cpd = [](Extended x) { return static_cast<Extended>(numeric::Single(x)); };
  if (s.SensorMode < 7) {
    s.CountsPerDb = numeric::Single(d * 0.05L);
    s.ZeroDbCount = static_cast<std::uint16_t>(
        upper - numeric::Truncate(cpd(s.CountsPerDb) * static_cast<Extended>(40.0F)));
    for (std::size_t k = 0; k < s.CalibrationCounts.size(); ++k) {
      s.CalibrationCounts[k] = bytes::U16(h, header::kCalibrationCounts + 2 * k);
    }
  } else if (s.SensorMode <= 9) {
    s.CountsPerDb = numeric::Single(d * 0.02L);
    s.ZeroDbCount = static_cast<std::uint16_t>(
        upper - numeric::Truncate(cpd(s.CountsPerDb) * static_cast<Extended>(26.9897)));
  } else if (s.SensorMode == 10) {
    s.CountsPerDb = numeric::Single(d * 0.1L);
    s.ZeroDbCount = static_cast<std::uint16_t>(3 * upper - 2 * lower);
  }
}

}  // namespace

DecodedHeader DecodeHeader(Header h, std::int32_t recordCount) {
  DecodedHeader out;
  RecordSettings& s = out.settings;
  TextBuffer line;
  line.Reserve(256);

  s.SensorMode = bytes::I8(h, header::kSensorMode);
  s.EventCount = bytes::U32(h, header::kEventCount);
  s.Options = h[header::kOptions];
  line.Int(static_cast<std::int64_t>(recordCount) + 1, 5, true)
      .Append(".   Tolal Events=")
      .Int(static_cast<std::int32_t>(s.EventCount), 7, true);

  const std::uint8_t hours = h[header::kStartHours];
  const bool twelveHour = (hours & kTwelveHourBit) != 0;
  const std::uint8_t day = h[header::kStartDay];
  const std::uint8_t month = h[header::kStartMonth];
  line.Append("   Date :");
  AppendBcd(line, twelveHour ? month : day);
  line.Append("/");
  AppendBcd(line, twelveHour ? day : month);
  line.Append("/").Int(ShownYear(h[header::kStartYear]), 2, true).Append("  ");

  s.StartTime = {h[header::kStartSeconds], h[header::kStartMinutes], hours};
  s.TwelveHourFlag = twelveHour;
  s.PmFlag = twelveHour && (hours & kPmBit) != 0;
  if (twelveHour) s.StartTime[2] = hours & kTwelveHourMask;
  line.Append(" Start Record Time  ");
  AppendBcd(line, s.StartTime[2]);
  line.Append(":");
  AppendBcd(line, s.StartTime[1]);
  line.Append(":");
  AppendBcd(line, s.StartTime[0]);
  line.Append(s.TwelveHourFlag ? (s.PmFlag ? "pm" : "am") : "     ");
  line.Append("    //  ");

  s.Distance = bytes::F32(h, header::kDistance);
  s.LevelCorrection = bytes::I8(h, header::kLevelCorrection);
  s.Attenuation = bytes::I8(h, header::kAttenuation);
  DecodeScale(h, s);

  for (const auto& part : SensorParts()) {
    if (part.code != s.SensorMode) continue;
    for (const auto& piece : part.pieces) AppendPiece(line, piece, h, s);
  }
  out.line = line.Take();
  return out;
}

std::string_view ListText(std::string_view line) {
  return line.substr(0, line.find('\0'));
}

}  // namespace korvan
