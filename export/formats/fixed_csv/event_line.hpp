// The text of one event line, "%09d,%d:%d%d:%d%d" with its suffix and the value
// columns, put together from pieces made once: the line number from a table of
// digit pairs, each time byte's digits from a table, and each value column's
// text from the record's values, which make it once per distinct reading.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "export/walk/record_values.hpp"

namespace korvan {

// A short text held in a fixed eight-byte cell, so that it is copied as one
// word; its length says how much of the copy counts.
struct ShortText {
  std::array<char, 8> chars{};
  std::uint8_t size = 0;
};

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

// "00" to "99".
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// printf's "%09d," of index + 1 as a C int, for the numbers beyond nine digits.
char* WriteWideLineNumber(char* out, std::uint32_t index);

// "%09d," of the line number index + 1: the nine digits from a table of digit
// pairs. Returns the end of the text; writes at most kCopyWord bytes.
inline char* WriteLineNumber(char* out, std::uint32_t index) {
  constexpr std::uint32_t kLastNineDigits = 999'999'999;
  if (index >= kLastNineDigits) return WriteWideLineNumber(out, index);
  const std::uint32_t number = index + 1;
  const std::uint32_t low = number % 100'000'000;
  *out = static_cast<char>('0' + number / 100'000'000);
  std::memcpy(out + 1, &kDigitPairs[2 * (low / 1'000'000)], 2);
  std::memcpy(out + 3, &kDigitPairs[2 * (low / 10'000 % 100)], 2);
  std::memcpy(out + 5, &kDigitPairs[2 * (low / 100 % 100)], 2);
  std::memcpy(out + 7, &kDigitPairs[2 * (low % 100)], 2);
  out[9] = ',';
  return out + 10;
}

// Copies a piece as whole words: the room asked for covers the excess.
inline char* CopyWords(char* out, std::string_view text) {
  for (std::size_t at = 0; at < text.size(); at += kCopyWord) {
    std::memcpy(out + at, text.data() + at, kCopyWord);
  }
  return out + text.size();
}

inline char* CopyCell(char* out, const ShortText& t) {
  std::memcpy(out, t.chars.data(), t.chars.size());
  return out + t.size;
}

// Writes whole event lines into a sink's buffer: sink.Room(n) gives at least n
// writable bytes, sink.Commit(end) keeps what was written up to end.
class EventLineWriter {
 public:
  // The line of entry `index`, its value columns' texts from `values`.
  template <class Sink>
  void Write(Sink& sink, std::uint32_t index, const Entry& entry, RecordValues& values) const {
    std::array<std::string_view, 2> texts{};
    std::size_t room = kFixedRoom;
    for (std::size_t c = 0; c < values.count(); ++c) {
      texts[c] = values.Text(c, entry);
      room += texts[c].size() + kCopyWord;
    }
    const TimeTexts& time = time_;
    char* out = sink.Room(room);
    out = WriteLineNumber(out, index);
    const std::uint8_t hours = entry[entry::kHours];
    out = CopyCell(out, time.Hour(hours));
    out = CopyCell(out, time.DigitsColon(entry[entry::kMinutes]));
    out = CopyCell(out, time.Digits(entry[entry::kSeconds]));
    out = CopyCell(out, time.Suffix(hours));
    for (std::size_t c = 0; c < values.count(); ++c) out = CopyWords(out, texts[c]);
    std::memcpy(out, "\r\n", 2);
    sink.Commit(out + 2);
  }

 private:
  // The line number (up to 11 characters and a comma), four time pieces of at
  // most eight bytes, CR LF, each rounded up to its copy.
  static constexpr std::size_t kFixedRoom = kCopyWord + 4 * 8 + 8;

  const TimeTexts& time_ = TimeTexts::Get();
};

}  // namespace korvan
