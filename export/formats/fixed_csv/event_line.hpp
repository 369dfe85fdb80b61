// The text of one event line, "%09d,%d:%d%d:%d%d" with its suffix and the value
// columns, put together from pieces made once: the line number from a table of
// digit pairs, each time byte's digits from a table, and each value column's
// text from the record's value texts, which make it once per distinct reading.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "export/text/stamp_text.hpp"
#include "export/text/text_pieces.hpp"
#include "export/text/value_texts.hpp"
#include "export/walk/record_values.hpp"
#include "recording/layout.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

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

// Writes whole event lines into a sink's buffer: sink.Room(n) gives at least n
// writable bytes, sink.Commit(end) keeps what was written up to end.
class EventLineWriter {
 public:
  // The line of entry `index`, its value columns' texts from `texts`.
  template <class Sink>
  void Write(Sink& sink, std::uint32_t index, const Entry& entry, ValueTexts& texts) const {
    std::array<std::string_view, 2> columns{};
    std::size_t room = kFixedRoom;
    for (std::size_t c = 0; c < texts.count(); ++c) {
      columns[c] = texts.Text(c, ReadingOf(c, entry));
      room += columns[c].size() + kCopyWord;
    }
    const TimeTexts& time = time_;
    char* out = sink.Room(room);
    out = WriteLineNumber(out, index);
    const std::uint8_t hours = entry[entry::kHours];
    out = CopyCell(out, time.Hour(hours));
    out = CopyCell(out, time.DigitsColon(entry[entry::kMinutes]));
    out = CopyCell(out, time.Digits(entry[entry::kSeconds]));
    out = CopyCell(out, time.Suffix(hours));
    for (std::size_t c = 0; c < texts.count(); ++c) out = CopyWords(out, columns[c]);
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
