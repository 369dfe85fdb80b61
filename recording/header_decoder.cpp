#include "recording/header_decoder.hpp"

#include <span>

#include "recording/bytes.hpp"
#include "recording/numeric.hpp"
#include "recording/record_date.hpp"
#include "recording/sensor_family.hpp"
#include "recording/text_buffer.hpp"

namespace korvan {

namespace {

using numeric::Extended;
using Header = std::span<const std::uint8_t, kHeaderSize>;
using Kind = SummaryPiece::Kind;

void AppendChars(TextBuffer& line, Header h, std::size_t offset, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) line.Byte(h[offset + i]);
}

// "%d%d": the high and then the low nibble of a BCD byte.
void AppendBcd(TextBuffer& line, std::uint8_t b) {
  line.Int(bytes::HighNibble(b)).Int(bytes::LowNibble(b));
}

void AppendPiece(TextBuffer& line, const SummaryPiece& piece, Header h, RecordSettings& s) {
  const std::uint8_t options = h[header::kOptions];
  switch (piece.kind) {
    case Kind::Text:
      line.Append(piece.text);
      break;
    case Kind::Chars:
      line.Append(piece.text);
      AppendChars(line, h, piece.at, piece.count);
      break;
    case Kind::DistanceInches:
      line.Append("   Distance=").Fixed(static_cast<double>(s.Distance), 4, 1).Append("\";");
      break;
    case Kind::DistanceMetres:
      line.Append("   Distance=")
          .Fixed(numeric::Double(static_cast<Extended>(0.01) * static_cast<Extended>(s.Distance)),
                 4, 1)
          .Append("m;");
      break;
    case Kind::EirpDistance:
      line.Append("   Distance=")
          .Fixed(static_cast<std::int8_t>(options) * 0.25, 4, 2)
          .Append("m;");
      break;
    case Kind::OptionBit: {
      const bool set = (options & (1U << piece.at)) != 0;
      line.Append(piece.choice[set ? 0 : 1]);
      if (piece.remoteAntenna) s.RemoteAntenna = set;
      break;
    }
    case Kind::ByOptions:
      if (options < piece.choice.size() && !piece.choice[options].empty()) {
        line.Append(piece.choice[options]);
      }
      break;
    case Kind::ByByte:
      line.Append(piece.choice[h[piece.at] != 0 ? 0 : 1]);
      break;
    case Kind::Interval:
      line.Append(" Record Interval=");
      AppendChars(line, h, header::kRecordInterval, 4);
      line.Append(" sec; Averaging Time=");
      AppendChars(line, h, header::kAveragingTime, 3);
      line.Append(" sec;");
      break;
    case Kind::Reference:
      if (h[header::kReferenceFlag] != 0) {
        line.Append(" Reference =");
        AppendChars(line, h, piece.at, piece.count);
      }
      break;
    case Kind::PdUnit: {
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
  if (const DecibelScaleRule scale = DecibelScaleOf(s.SensorMode)) scale(h, s);

  if (const SensorModeRow* mode = FindSensorMode(s.SensorMode)) {
    for (const SummaryPiece& piece : mode->summary) AppendPiece(line, piece, h, s);
  }
  out.line = line.Take();
  return out;
}

std::string_view ListText(std::string_view line) {
  return line.substr(0, line.find('\0'));
}

}  // namespace korvan
