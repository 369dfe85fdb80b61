#include "tests/support/csv_values.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace korvan::testing {

namespace {

// Every field of a line; each is followed by a comma, the last included.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (auto at = line.find(','); at != std::string::npos; at = line.find(',', from)) {
    fields.push_back(line.substr(from, at - from));
    from = at + 1;
  }
  if (from != line.size()) throw std::runtime_error("a field without its comma: " + line);
  return fields;
}

double TimeOfDay(std::string_view text) {
  int h = 0, m = 0, s = 0;
  char suffix[3] = {};
  const std::string copy(text);
  const int n = std::sscanf(copy.c_str(), "%d:%d:%d %2s", &h, &m, &s, suffix);
  if (n < 3) throw std::runtime_error("not a time: " + copy);
  if (n == 4) h = h % 12 + (std::string_view(suffix) == "PM" ? 12 : 0);
  return 3600.0 * h + 60.0 * m + s;
}

CsvField Field(const std::string& text) {
  CsvField f;
  f.text = text;
  if (text.empty()) return f;
  if (text == "Overflow") {
    f.state = ColumnValue::State::Overflow;
    return f;
  }
  if (text.find("inf") != std::string::npos) {
    f.state = ColumnValue::State::Infinite;
    f.value = std::numeric_limits<double>::infinity();
    return f;
  }
  f.state = ColumnValue::State::Number;
  char* end = nullptr;
  f.value = std::strtod(text.c_str(), &end);
  if (*end != '\0') throw std::runtime_error("not a number: " + text);
  return f;
}

}  // namespace

std::vector<std::string> CsvLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

std::vector<CsvEvent> CsvEvents(const std::string& csv) {
  const auto lines = CsvLines(csv);
  std::vector<CsvEvent> events;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const auto fields = Fields(lines[i]);
    if (fields.size() < 3) throw std::runtime_error("a short event line: " + lines[i]);
    CsvEvent e;
    e.number = static_cast<std::uint32_t>(std::stoul(fields[0]));
    e.time = fields[1];
    e.timeOfDay = TimeOfDay(fields[1]);
    for (std::size_t k = 2; k < fields.size(); ++k) e.fields.push_back(Field(fields[k]));
    events.push_back(std::move(e));
  }
  return events;
}

bool PrintsAs(double value, const CsvField& field) {
  if (std::isinf(field.value)) return std::isinf(value) && value > 0;
  const std::string& t = field.text;
  if (const auto e = t.find('e'); e != std::string::npos) {
    const int exponent = std::atoi(t.c_str() + e + 1);
    return std::abs(value - field.value) <= 0.0005 * std::pow(10.0, exponent) * (1 + 1e-9);
  }
  // Half a last digit, and the rounding of a large printed number read back.
  if (t.find('.') != std::string::npos) {
    return std::abs(value - field.value) <= 0.0005 + 1e-12 + 1e-15 * std::abs(value);
  }
  return std::trunc(value) == field.value;
}

}  // namespace korvan::testing
