#include "recording/display_text.hpp"

#include <cstdint>

namespace korvan {

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// U+2400 SYMBOL FOR NULL onwards mirrors the C0 controls; U+2421 is DELETE.
constexpr char32_t kControlPictures = 0x2400;
constexpr char32_t kDeletePicture = 0x2421;
// The C1 controls (0x80 to 0x9F) have no picture; some terminals would still
// act on them.
constexpr char32_t kReplacement = 0xFFFD;

// The length of the UTF-8 sequence at text[at] that stands for a character
// other than a C1 control, or 0 where the bytes are no such sequence.
std::size_t PrintableSequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, surrogates, beyond U+10FFFF, and the C1 controls
  // U+0080 to U+009F, which some terminals obey as escape sequences.
  if (lead == 0xC2 && byte(1) <= 0x9F) return 0;
  if (lead == 0xE0 && byte(1) < 0xA0) return 0;
  if (lead == 0xED && byte(1) >= 0xA0) return 0;
  if (lead == 0xF0 && byte(1) < 0x90) return 0;
  if (lead == 0xF4 && byte(1) >= 0x90) return 0;
  return length;
}

}  // namespace

std::string DisplayUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size() + latin1.size() / 8);
  for (const char ch : latin1) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b == '\t' || (b >= 0x20 && b < 0x7F) || b >= 0xA0) {
      AppendUtf8(out, b);
    } else if (b < 0x20) {
      AppendUtf8(out, kControlPictures + b);
    } else {
      AppendUtf8(out, b == 0x7F ? kDeletePicture : kReplacement);
    }
  }
  return out;
}

std::string PrintableUtf8(std::string_view text) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string safe;
  safe.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c < 0x7F) {
      safe += static_cast<char>(c);
      ++at;
      continue;
    }
    if (const std::size_t n = c >= 0x80 ? PrintableSequence(text, at) : 0; n > 0) {
      safe.append(text.substr(at, n));
      at += n;
      continue;
    }
    safe += "\\x";
    safe += kHex[c >> 4];
    safe += kHex[c & 15];
    ++at;
  }
  return safe;
}

}  // namespace korvan
