#include "cli/record_number.hpp"

#include <algorithm>
#include <charconv>

namespace korvan::cli {

std::optional<std::int64_t> ParseRecordNumber(std::string_view text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.empty() || !std::all_of(text.begin(), text.end(), digit)) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string BadRecordNumber(std::string_view text) {
  std::string message = "not a record number: \"";
  message += text;
  message += "\"; give the list number in decimal digits, as the list shows it (1, 14, 00010)";
  return message;
}

}  // namespace korvan::cli
