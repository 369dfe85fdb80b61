#include "tools/recording_builder.hpp"

#include <algorithm>
#include <bit>

namespace korvan::build {

namespace {
void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  PutU16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
  PutU16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
}  // namespace

Record::Record(std::int8_t mode) : bytes_(101, 0) {
  bytes_[0] = 0x55;
  bytes_[1] = 0xAA;
  bytes_[6] = static_cast<std::uint8_t>(mode);
}

Record& Record::Options(std::uint8_t v) {
  return Byte(7, v);
}
Record& Record::Distance(float v) {
  PutU32(bytes_, 2, std::bit_cast<std::uint32_t>(v));
  return *this;
}
Record& Record::Chars(std::size_t offset, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    bytes_[offset + i] = static_cast<std::uint8_t>(text[i]);
  return *this;
}
Record& Record::EventCount(std::uint32_t v) {
  PutU32(bytes_, 60, v);
  return *this;
}
Record& Record::Date(std::uint8_t day, std::uint8_t month, std::uint8_t year) {
  bytes_[84] = day;
  bytes_[85] = month;
  bytes_[86] = year;
  return *this;
}
Record& Record::Levels(std::uint16_t upper, std::uint16_t lower) {
  PutU16(bytes_, 88, upper);
  PutU16(bytes_, 90, lower);
  return *this;
}
Record& Record::LevelCorrection(std::int8_t v) {
  return Byte(92, static_cast<std::uint8_t>(v));
}
Record& Record::Attenuation(std::int8_t v) {
  return Byte(93, static_cast<std::uint8_t>(v));
}
Record& Record::ReferenceFlag(std::uint8_t v) {
  return Byte(46, v);
}
Record& Record::Calibration(const std::array<std::uint16_t, 10>& counts) {
  for (std::size_t k = 0; k < counts.size(); ++k) PutU16(bytes_, 64 + 2 * k, counts[k]);
  return *this;
}
Record& Record::StartTime(std::uint8_t seconds, std::uint8_t minutes, std::uint8_t hours) {
  bytes_[98] = seconds;
  bytes_[99] = minutes;
  bytes_[100] = hours;
  return *this;
}
Record& Record::Byte(std::size_t offset, std::uint8_t v) {
  if (offset >= bytes_.size()) bytes_.resize(offset + 1, 0);
  bytes_[offset] = v;
  return *this;
}

Record& Record::AddEntry(const Entry& e) {
  const std::size_t at = 96 + 8 * static_cast<std::size_t>(entries_);
  if (bytes_.size() < at + 8) bytes_.resize(at + 8, 0);
  PutU16(bytes_, at, static_cast<std::uint16_t>(e.first));
  bytes_[at + 2] = e.seconds;
  bytes_[at + 3] = e.minutes;
  bytes_[at + 4] = e.hours;
  const auto second = static_cast<std::uint16_t>(e.second);
  bytes_[at + 5] = static_cast<std::uint8_t>(second & 0xFF);
  bytes_[at + 6] = e.byte6;
  bytes_[at + 7] = static_cast<std::uint8_t>(second >> 8);
  ++entries_;
  return EventCount(entries_);
}

std::vector<std::uint8_t> Record::Bytes() const {
  return bytes_;
}

std::int64_t Recording::Add(const Record& record, std::optional<std::int64_t> at) {
  const auto size = static_cast<std::int64_t>(bytes_.size());
  const std::int64_t offset = at.value_or(std::max<std::int64_t>(512, (size + 511) / 512 * 512));
  Put(offset, record.Bytes());
  return offset;
}

void Recording::Put(std::int64_t offset, std::span<const std::uint8_t> data) {
  const auto at = static_cast<std::size_t>(offset);
  if (bytes_.size() < at + data.size()) bytes_.resize(at + data.size(), 0);
  std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace korvan::build
