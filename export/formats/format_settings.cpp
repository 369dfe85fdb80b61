#include "export/formats/format_settings.hpp"

#include <algorithm>

namespace korvan {

namespace {

// "a, b or c"
std::string Alternatives(std::span<const std::string_view> words, std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? last : ", ";
    text += words[i];
  }
  return text;
}

std::string OptionsOf(const OutputFormat& format) {
  if (format.options.empty()) return "it has none";
  std::string text = "its options: ";
  for (std::size_t i = 0; i < format.options.size(); ++i) {
    if (i > 0) text += ", ";
    text += format.options[i].name;
  }
  return text;
}

}  // namespace

std::string SetOption(const OutputFormat& format, std::string_view text, FormatSettings& settings) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    return std::string(text) + ": a format's option is NAME=VALUE";
  }
  const std::string_view name = text.substr(0, equals);
  const std::string_view value = text.substr(equals + 1);
  const auto option = std::find_if(format.options.begin(), format.options.end(),
                                   [&](const FormatOption& o) { return o.name == name; });
  if (option == format.options.end()) {
    return std::string(format.name) + " has no option " + std::string(name) + " (" +
           OptionsOf(format) + ")";
  }
  if (std::find(option->values.begin(), option->values.end(), value) == option->values.end()) {
    return std::string(text) + ": " + std::string(format.name) + "'s " + std::string(name) +
           " is " + Alternatives(option->values, " or ");
  }
  settings.Set(name, value);
  return {};
}

OutputFormat WithSettings(const OutputFormat& format, const FormatSettings& settings) {
  OutputFormat given = format;
  given.settings = &settings;
  return given;
}

}  // namespace korvan
