#include "export/entry_reader.hpp"

#include <algorithm>

namespace korvan {

bool ReadRecordHeader(InputFile& file, std::int64_t offset,
                      std::array<std::uint8_t, kHeaderSize>& header) {
  header.fill(0);
  const std::int64_t wanted =
      std::clamp<std::int64_t>(file.size() - offset, 0, static_cast<std::int64_t>(kHeaderSize));
  return file.ReadAt(offset, std::span(header.data(), static_cast<std::size_t>(wanted))) == wanted;
}

std::uint32_t EntriesPresent(std::int64_t fileSize, std::int64_t bodyStart, std::size_t need,
                             std::uint32_t eventCount) {
  const std::int64_t room = fileSize - bodyStart - static_cast<std::int64_t>(need);
  if (room < 0) return 0;
  const std::int64_t fit = room / static_cast<std::int64_t>(kEntrySize) + 1;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(fit, eventCount));
}

}  // namespace korvan
