// The recording held in memory, the same on every platform.
#include <algorithm>

#include "files/file_io.hpp"

namespace korvan {

std::int64_t MemoryInput::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  if (offset < 0) return -1;
  const auto total = static_cast<std::int64_t>(bytes_.size());
  if (offset >= total) return 0;
  const auto n = std::min<std::int64_t>(static_cast<std::int64_t>(out.size()), total - offset);
  std::copy_n(bytes_.begin() + offset, n, out.begin());
  return n;
}

}  // namespace korvan
