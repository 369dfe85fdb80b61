#include "export/text/stamp_text.hpp"

#include <cstring>

#include "recording/bytes.hpp"
#include "recording/layout.hpp"
#include "recording/text_buffer.hpp"

namespace korvan {

namespace {

ShortText MakeText(const TextBuffer& text) {
  ShortText t;
  const std::string& s = text.str();
  std::memcpy(t.chars.data(), s.data(), s.size());
  t.size = static_cast<std::uint8_t>(s.size());
  return t;
}

}  // namespace

const TimeTexts& TimeTexts::Get() {
  static const TimeTexts table;
  return table;
}

TimeTexts::TimeTexts() {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    TextBuffer digits;
    digits.Int(bytes::HighNibble(byte)).Int(bytes::LowNibble(byte));
    digits_[byte] = MakeText(digits);
    digits.Append(":");
    digitsColon_[byte] = MakeText(digits);

    const bool twelveHour = (byte & kTwelveHourBit) != 0;
    const bool pm = twelveHour && (byte & kPmBit) != 0;
    const auto hours = static_cast<std::uint8_t>(twelveHour ? byte & kTwelveHourMask : byte);
    TextBuffer hour;
    if (bytes::HighNibble(hours) != 0) hour.Int(bytes::HighNibble(hours));
    hour.Int(bytes::LowNibble(hours)).Append(":");
    hour_[byte] = MakeText(hour);
    TextBuffer suffix;
    suffix.Append(twelveHour ? (pm ? " PM," : " AM,") : ",");
    suffix_[byte] = MakeText(suffix);
  }
}

std::string StampText(std::uint8_t seconds, std::uint8_t minutes, std::uint8_t hours) {
  const TimeTexts& texts = TimeTexts::Get();
  std::string text;
  for (const ShortText* piece : {&texts.Hour(hours), &texts.DigitsColon(minutes),
                                 &texts.Digits(seconds), &texts.Suffix(hours)}) {
    text.append(piece->chars.data(), piece->size);
  }
  text.pop_back();  // the suffix's comma
  return text;
}

}  // namespace korvan
