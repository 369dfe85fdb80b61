#include "export/walk/entry_reader.hpp"

#include <algorithm>

namespace korvan {

bool ReadRecordHeader(InputFile& file, std::int64_t offset,
                      std::array<std::uint8_t, kHeaderSize>& header) {
  header.fill(0);
  const std::int64_t wanted =
      std::clamp<std::int64_t>(file.size() - offset, 0, static_cast<std::int64_t>(kHeaderSize));
  return file.ReadAt(offset, std::span(header.data(), static_cast<std::size_t>(wanted))) == wanted;
}

}  // namespace korvan
