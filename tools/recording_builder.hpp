// Builds synthetic recordings byte by byte: the demo recording, test fixtures
// and fuzz seeds all come from here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace korvan::build {

struct Entry {
  std::int16_t first = 0;  // ESD reading, or peak reading
  std::uint8_t seconds = 0, minutes = 0, hours = 0;
  std::int16_t second = 0;  // average reading (bytes 5 and 7)
  std::uint8_t byte6 = 0;
};

// One record: the 96 header bytes before entry 0, then the entries. The header
// read takes 101 bytes, so entry 0's time stamp is the record's start time.
class Record {
 public:
  explicit Record(std::int8_t mode);

  Record& Options(std::uint8_t v);
  Record& Distance(float v);
  Record& Chars(std::size_t offset, std::string_view text);  // header characters as they stand
  Record& EventCount(std::uint32_t v);  // the count field alone; AddEntry keeps it in step
  Record& Date(std::uint8_t day, std::uint8_t month, std::uint8_t year);  // BCD bytes
  Record& Levels(std::uint16_t upper, std::uint16_t lower);
  Record& LevelCorrection(std::int8_t v);
  Record& Attenuation(std::int8_t v);
  Record& ReferenceFlag(std::uint8_t v);
  Record& Calibration(const std::array<std::uint16_t, 10>& counts);
  // Sets header bytes 98 to 100 (entry 0's time stamp, also when there is no entry).
  Record& StartTime(std::uint8_t seconds, std::uint8_t minutes, std::uint8_t hours);
  Record& Byte(std::size_t offset, std::uint8_t v);
  Record& AddEntry(const Entry& e);

  // At least the 101 header bytes.
  std::vector<std::uint8_t> Bytes() const;

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t entries_ = 0;
};

class Recording {
 public:
  // Places the record at the next block boundary from 512 on (or at `at`);
  // returns its offset.
  std::int64_t Add(const Record& record, std::optional<std::int64_t> at = std::nullopt);
  // Raw bytes at an offset, growing the file as needed.
  void Put(std::int64_t offset, std::span<const std::uint8_t> data);
  void Resize(std::size_t size) { bytes_.resize(size); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_ = std::vector<std::uint8_t>(512, 0);
};

// The demo recording in examples/: several records of every family.
std::vector<std::uint8_t> DemoRecording();

}  // namespace korvan::build
