#include "recording/text_buffer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace korvan {

namespace {

// printf's spelling of the values to_chars cannot put in a fixed or exponent form.
std::string_view NonFinite(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  return value < 0 ? "-inf" : "inf";
}

}  // namespace

void TextBuffer::Pad(std::string_view digits, int width, bool zeros) {
  const auto length = static_cast<int>(digits.size());
  if (length >= width) {
    text_.append(digits);
    return;
  }
  const auto fill = static_cast<std::size_t>(width - length);
  if (zeros) {
    // Zeros go between the sign and the digits, as printf puts them.
    if (!digits.empty() && digits.front() == '-') {
      text_.push_back('-');
      digits.remove_prefix(1);
    }
    text_.append(fill, '0');
  } else {
    text_.append(fill, ' ');
  }
  text_.append(digits);
}

TextBuffer& TextBuffer::Int(std::int64_t value, int width, bool zeros) {
  // Written by hand: this runs several times for every event line.
  std::array<char, 24> buffer{};
  char* const end = buffer.data() + buffer.size();
  char* p = end;
  const bool negative = value < 0;
  auto magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const std::ptrdiff_t fill = std::min<std::ptrdiff_t>(width, 23);
  if (zeros) {
    while (end - p < fill - (negative ? 1 : 0)) *--p = '0';
    if (negative) *--p = '-';
  } else {
    if (negative) *--p = '-';
    while (end - p < fill) *--p = ' ';
  }
  text_.append(p, end);
  return *this;
}

TextBuffer& TextBuffer::Fixed(double value, int width, int precision) {
  if (!std::isfinite(value)) {
    Pad(NonFinite(value), width, false);
    return *this;
  }
  // The longest double in fixed form has 309 integer digits.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, precision);
  Pad(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())), width,
      false);
  return *this;
}

TextBuffer& TextBuffer::Exponent(double value, int width, int precision) {
  if (!std::isfinite(value)) {
    Pad(NonFinite(value), width, false);
    return *this;
  }
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific, precision);
  Pad(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())), width,
      false);
  return *this;
}

}  // namespace korvan
