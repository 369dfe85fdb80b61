// Bounded little-endian readers over a byte span.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace korvan::bytes {

inline std::uint8_t U8(std::span<const std::uint8_t> b, std::size_t at) {
  return at < b.size() ? b[at] : 0;
}
inline std::int8_t I8(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int8_t>(U8(b, at));
}
inline std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(U8(b, at) | (U8(b, at + 1) << 8));
}
inline std::int16_t I16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int16_t>(U16(b, at));
}
inline std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(U16(b, at)) |
         (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}
inline float F32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::bit_cast<float>(U32(b, at));
}
inline int HighNibble(std::uint8_t v) {
  return v >> 4;
}
inline int LowNibble(std::uint8_t v) {
  return v & 0x0F;
}

}  // namespace korvan::bytes
