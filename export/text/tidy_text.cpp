#include "export/text/tidy_text.hpp"

#include <array>
#include <charconv>

namespace korvan {

std::string ShortestText(double value) {
  std::array<char, 32> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  return {digits.data(), end};
}

void AppendTidyNumber(std::string& out, double value) {
  // Up to 15 digits every integer is a double of its own and reads back as it.
  constexpr std::size_t kExactIntegerDigits = 15;
  std::array<char, 32> text{};
  char* const first = text.data();
  char* last = std::to_chars(first, first + text.size(), value).ptr;
  const std::string_view shortest(first, static_cast<std::size_t>(last - first));
  const std::string_view digits = shortest.substr(shortest.starts_with('-') ? 1 : 0);
  const bool integer = digits.find_first_not_of("0123456789") == std::string_view::npos;
  const bool exact = digits.size() <= kExactIntegerDigits;
  if (integer && !exact) {
    last = std::to_chars(first, first + text.size(), value, std::chars_format::scientific).ptr;
  }
  out.append(first, last);
  if (integer && exact) out += ".0";
}

void AppendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace korvan
