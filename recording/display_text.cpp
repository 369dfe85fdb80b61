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

}  // namespace korvan
