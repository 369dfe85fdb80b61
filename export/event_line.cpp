#include "export/event_line.hpp"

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

char* WriteWideLineNumber(char* out, std::uint32_t index) {
  // From 2^31 on the number is negative.
  TextBuffer wide;
  wide.Int(static_cast<std::int32_t>(index + 1), 9, true).Append(",");
  std::memcpy(out, wide.str().data(), wide.size());
  return out + wide.size();
}

ColumnTextCache::ColumnTextCache(const ValueColumns& columns, bool remember)
    : columns_(columns), count_(columns.layout() == ColumnLayout::Esd ? 1 : 2) {
  if (!remember) return;
  for (std::size_t c = 0; c < count_; ++c) slots_[c].resize(kReadings);
  // Room for every cached text from the start: the arena never moves, so the
  // texts handed out for one line stay valid while the next column is filled.
  // Only what is used is ever touched.
  arena_.reserve(count_ * kReadings * kLongestCached + kCopyWord);
  arena_.resize(kCopyWord);  // the words copied past the last text stay inside
}

std::string_view ColumnTextCache::Keep(std::size_t c, std::string_view text) {
  std::string& kept = long_[c];  // one per column: both texts of a line stay valid
  kept.assign(text);
  kept.append(kCopyWord, '\0');
  return {kept.data(), text.size()};
}

namespace {

// The mode's own text of the entry's value columns, cut at the commas (a
// value's text never holds one): column c's text with its comma.
std::string_view ColumnOf(std::string_view line, std::size_t c) {
  for (std::size_t column = 0;; ++column) {
    const std::size_t comma = line.find(',');
    if (column == c) return line.substr(0, comma + 1);
    line.remove_prefix(comma + 1);
  }
}

}  // namespace

std::string_view ColumnTextCache::Fresh(std::size_t c, const Entry& entry) {
  TextBuffer line;
  columns_.Append(entry, line);
  return Keep(c, ColumnOf(line.str(), c));
}

std::string_view ColumnTextCache::Fill(std::size_t c, const Entry& entry) {
  TextBuffer line;
  columns_.Append(entry, line);
  std::string_view wanted;
  for (std::size_t column = 0; column < count_; ++column) {
    const std::string_view text = ColumnOf(line.str(), column);
    if (text.size() > kLongestCached) {
      // Hundreds of digits from an absurd scale: made afresh each time.
      if (column == c) wanted = Keep(c, text);
      continue;
    }
    Slot& slot = slots_[column][Reading(column, entry)];
    if (slot.size == kUnknown) {
      slot.offset = static_cast<std::uint32_t>(arena_.size() - kCopyWord);
      slot.size = static_cast<std::uint32_t>(text.size());
      arena_.resize(arena_.size() - kCopyWord);
      arena_.append(text);
      arena_.resize(arena_.size() + kCopyWord);
    }
    if (column == c) wanted = {arena_.data() + slot.offset, slot.size};
  }
  return wanted;
}

}  // namespace korvan
