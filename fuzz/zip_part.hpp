// One part of a zip file held in memory (an .xlsx workbook), read with zlib:
// the central directory at the end names each part, its place and sizes (in
// its ZIP64 field where they are too large for the plain one). No program is
// started: a fuzz harness reads every workbook it makes this way.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace korvan::fuzz {

namespace zip {

inline std::uint64_t Little(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t k = width; k-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
  return v;
}

constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint64_t kInZip64 = 0xFFFFFFFF;

}  // namespace zip

// The part's bytes, unpacked; nothing where the file holds no such part or
// is no zip file this reader understands.
inline std::optional<std::string> ZipPart(std::string_view file, std::string_view name) {
  using zip::Little;
  constexpr std::size_t kEndSize = 22;
  if (file.size() < kEndSize) return std::nullopt;
  std::size_t end = file.size() - kEndSize;
  while (Little(file, end, 4) != zip::kEndOfDirectory) {
    if (end == 0) return std::nullopt;
    --end;
  }
  std::uint64_t directory = Little(file, end + 16, 4);
  std::uint64_t entries = Little(file, end + 10, 2);
  if (directory == zip::kInZip64 && end >= 20 && Little(file, end - 20, 4) == zip::kZip64Locator) {
    const std::uint64_t record = Little(file, end - 20 + 8, 8);
    if (record + 56 > file.size()) return std::nullopt;
    entries = Little(file, record + 32, 8);
    directory = Little(file, record + 48, 8);
  }
  std::uint64_t at = directory;
  for (std::uint64_t i = 0; i < entries; ++i) {
    if (at + 46 > file.size() || Little(file, at, 4) != zip::kDirectoryEntry) return std::nullopt;
    const auto method = Little(file, at + 10, 2);
    std::uint64_t packed = Little(file, at + 20, 4);
    std::uint64_t size = Little(file, at + 24, 4);
    const auto nameLength = Little(file, at + 28, 2);
    const auto extraLength = Little(file, at + 30, 2);
    const auto commentLength = Little(file, at + 32, 2);
    std::uint64_t local = Little(file, at + 42, 4);
    if (at + 46 + nameLength + extraLength > file.size()) return std::nullopt;
    const std::string_view entryName = file.substr(at + 46, nameLength);
    // The ZIP64 field holds, in this order, those of the three that are too large.
    for (std::uint64_t x = at + 46 + nameLength; x + 4 <= at + 46 + nameLength + extraLength;) {
      const auto id = Little(file, x, 2);
      const auto length = Little(file, x + 2, 2);
      if (id == 1) {
        std::uint64_t field = x + 4;
        for (std::uint64_t* value : {&size, &packed, &local}) {
          if (*value == zip::kInZip64 && field + 8 <= x + 4 + length) {
            *value = Little(file, field, 8);
            field += 8;
          }
        }
      }
      x += 4 + length;
    }
    at += 46 + nameLength + extraLength + commentLength;
    if (entryName != name) continue;
    if (local + 30 > file.size() || Little(file, local, 4) != zip::kLocalHeader)
      return std::nullopt;
    const std::uint64_t data =
        local + 30 + Little(file, local + 26, 2) + Little(file, local + 28, 2);
    if (data + packed > file.size()) return std::nullopt;
    const std::string_view bytes = file.substr(data, packed);
    if (method == 0) return std::string(bytes);
    if (method != Z_DEFLATED) return std::nullopt;
    std::string out(size, '\0');
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (status != Z_STREAM_END || stream.total_out != size) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

}  // namespace korvan::fuzz
