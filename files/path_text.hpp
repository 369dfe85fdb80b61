// File names as UTF-8 text, the text the command line and the messages carry,
// on every platform. On Linux a path is its bytes and both are plain copies (a
// name that is not valid UTF-8 passes through unchanged); on Windows a path is
// UTF-16, and std::string conversions would go through the C runtime's code
// page and lose most characters.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvan {

inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

inline std::string Utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace korvan
