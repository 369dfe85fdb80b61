// The fixed CSV's text of an entry's time stamp, "%d%d:%d%d:%d%d" with the
// 12-hour suffix, as pieces made once for every byte value: the CSV's lines
// are put together from them, and the outputs with real times show a stamp
// that is no time of day as the CSV prints it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "export/text/text_pieces.hpp"

namespace korvan {

// The time stamp's pieces by byte value.
class TimeTexts {
 public:
  // The one table, made on first use.
  static const TimeTexts& Get();
  TimeTexts();
  // "%d%d" of the hour (the high nibble left out when 0, the 12-hour bits
  // masked off) and ":".
  const ShortText& Hour(std::uint8_t hours) const { return hour_[hours]; }
  // "%d%d" of the byte's nibbles, "59" or "105" (0xA5), with ":" or without.
  const ShortText& DigitsColon(std::uint8_t b) const { return digitsColon_[b]; }
  const ShortText& Digits(std::uint8_t b) const { return digits_[b]; }
  // " AM,", " PM," or ",", by the hour byte's 12-hour bits.
  const ShortText& Suffix(std::uint8_t hours) const { return suffix_[hours]; }

 private:
  std::array<ShortText, 256> hour_, digitsColon_, digits_, suffix_;
};

// The CSV's text of a time stamp's bytes, without its comma ("9:05:07 AM",
// "25:61:00"): where the stamp is no time of day, the outputs with real times
// show it as it stands.
std::string StampText(std::uint8_t seconds, std::uint8_t minutes, std::uint8_t hours);

}  // namespace korvan
