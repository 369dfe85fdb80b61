// The text of one event line, "%09d,%d:%d%d:%d%d" with its suffix and the value
// columns, put together from pieces made once: the line number counts in text,
// each time byte's digits come from a table, and each value column's text is
// remembered by its 16-bit reading (a column's value depends on its own reading
// and the record's settings alone). A record of millions of entries therefore
// formats each distinct reading once instead of once per entry.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/entry_reader.hpp"
#include "export/peak_average.hpp"
#include "export/value_columns.hpp"

namespace korvan {

// Texts are copied in whole words of this size; every buffer they are copied
// from or into has that much room past its end.
inline constexpr std::size_t kCopyWord = 16;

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

// The value columns' text (each column with its comma) by reading.
class ColumnTextCache {
 public:
  // Remembers the texts when `remember`: worth it for a long record, while a
  // short one would spend more on setting up the cache than on its lines.
  ColumnTextCache(const ValueColumns& columns, bool remember);

  // Column c's text for the entry. Valid until the next call for column c.
  std::string_view Text(std::size_t c, const Entry& entry) {
    if (slots_[c].empty()) return Fresh(c, entry);
    const Slot slot = slots_[c][Reading(c, entry)];
    if (slot.size == kUnknown) return Fill(c, entry);
    return {arena_.data() + slot.offset, slot.size};
  }
  std::size_t count() const { return count_; }

 private:
  static constexpr std::size_t kReadings = std::size_t{1} << 16;
  static constexpr std::size_t kLongestCached = 32;
  static constexpr std::uint32_t kUnknown = 0xFFFF'FFFF;
  struct Slot {
    std::uint32_t offset = 0;
    std::uint32_t size = kUnknown;
  };

  // Column 0 reads what PeakReading reads: an ESD entry's reading too.
  static std::uint16_t Reading(std::size_t c, const Entry& entry) {
    return static_cast<std::uint16_t>(c == 0 ? PeakReading(entry) : AverageReading(entry));
  }
  std::string_view Fill(std::size_t c, const Entry& entry);
  std::string_view Fresh(std::size_t c, const Entry& entry);
  // Keeps column c's text, with its copy room, where it stays until the next
  // text of that column.
  std::string_view Keep(std::size_t c, std::string_view text);

  const ValueColumns& columns_;
  std::size_t count_;
  std::array<std::vector<Slot>, 2> slots_;  // per column, indexed by the reading's 16 bits
  std::string arena_;                       // the cached texts, one after the other
  std::array<std::string, 2> long_;         // texts too long to cache, with their copy room
};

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
  // `entries`: how many lines the writer is to write.
  EventLineWriter(const ValueColumns& columns, std::uint32_t entries)
      : values_(columns, entries >= kRememberFrom) {}

  // Writes the line of entry `index`. Lines must be written in order of index, from 0.
  template <class Sink>
  void Write(Sink& sink, std::uint32_t index, const Entry& entry) {
    std::array<std::string_view, 2> values{};
    std::size_t room = kFixedRoom;
    for (std::size_t c = 0; c < values_.count(); ++c) {
      values[c] = values_.Text(c, entry);
      room += values[c].size() + kCopyWord;
    }
    char* out = sink.Room(room);
    out = WriteLineNumber(out, index);
    const std::uint8_t hours = entry[4];
    out = CopyCell(out, time_.Hour(hours));
    out = CopyCell(out, time_.DigitsColon(entry[3]));
    out = CopyCell(out, time_.Digits(entry[2]));
    out = CopyCell(out, time_.Suffix(hours));
    for (std::size_t c = 0; c < values_.count(); ++c) out = CopyWords(out, values[c]);
    std::memcpy(out, "\r\n", 2);
    sink.Commit(out + 2);
  }

 private:
  // The line number (up to 11 characters and a comma), four time pieces of at
  // most eight bytes, CR LF, each rounded up to its copy.
  static constexpr std::size_t kFixedRoom = kCopyWord + 4 * 8 + 8;
  // From how many lines on the value texts are remembered.
  static constexpr std::uint32_t kRememberFrom = 2048;

  const TimeTexts& time_ = TimeTexts::Get();
  ColumnTextCache values_;
};

}  // namespace korvan
