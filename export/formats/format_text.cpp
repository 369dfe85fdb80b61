#include "export/formats/format_text.hpp"

#include <algorithm>
#include <vector>

namespace korvan {

namespace {

std::vector<const OutputFormat*> Written(std::span<const OutputFormat> formats) {
  std::vector<const OutputFormat*> written;
  for (const OutputFormat& format : formats) {
    if (format.available()) written.push_back(&format);
  }
  return written;
}

}  // namespace

std::string FormatLines(std::span<const OutputFormat> formats) {
  // A name and its summary apart by two blanks at least; six columns as the
  // short names always had.
  constexpr std::size_t kNarrowest = 6;
  const std::vector<const OutputFormat*> written = Written(formats);
  std::size_t width = kNarrowest;
  for (const OutputFormat* format : written) width = std::max(width, format->name.size() + 2);
  std::string text = "Formats:\n";
  for (const OutputFormat* format : written) {
    std::string name(format->name);
    name.resize(width, ' ');
    text += "  " + name + std::string(format->summary) + "\n";
    for (const FormatOption& option : format->options) {
      text += std::string(2 + width, ' ') + "-O " + std::string(option.name) + "=";
      for (std::size_t i = 0; i < option.values.size(); ++i) {
        text += (i > 0 ? "|" : "") + std::string(option.values[i]);
      }
      text += " (default " + std::string(option.fallback) + "): " + std::string(option.help) + "\n";
    }
  }
  return text;
}

std::string FormatsInWords(std::span<const OutputFormat> formats) {
  const std::vector<const OutputFormat*> written = Written(formats);
  std::string text;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (i > 0) text += i + 1 == written.size() ? " or " : ", ";
    text += written[i]->called;
  }
  return text;
}

}  // namespace korvan
