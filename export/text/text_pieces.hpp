// Short pieces of text put together into lines by copying whole words: a
// piece is copied kCopyWord bytes at a time, or as one eight-byte cell, so
// every piece handed out has room to read past its end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korvan {

// Texts are copied in whole words of this size: every text handed out has that
// many readable bytes past its end.
inline constexpr std::size_t kCopyWord = 16;

// A short text held in a fixed eight-byte cell, so that it is copied as one
// word; its length says how much of the copy counts.
struct ShortText {
  std::array<char, 8> chars{};
  std::uint8_t size = 0;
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

}  // namespace korvan
