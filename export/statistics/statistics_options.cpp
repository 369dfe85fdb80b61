#include "export/statistics/statistics_options.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "recording/sensor_family.hpp"

namespace korvan {

namespace {

// The families' non-ASCII letters and what a keyboard types for them.
struct Spelling {
  std::string_view letter;
  std::string_view ascii;
};
constexpr std::array<Spelling, 2> kAsciiSpellings{{
    {"\xC2\xB5", "u"},  // µ
    {"\xC2\xB2", "2"},  // ²
}};

std::string AsciiSpelling(std::string_view unit) {
  std::string text(unit);
  for (const Spelling& s : kAsciiSpellings) {
    for (auto at = text.find(s.letter); at != std::string::npos; at = text.find(s.letter, at)) {
      text.replace(at, s.letter.size(), s.ascii);
      at += s.ascii.size();
    }
  }
  return text;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

void Say(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
}

std::string UnitList() {
  std::string list;
  for (const std::string_view unit : KnownUnits()) {
    if (!list.empty()) list += ", ";
    list += unit;
  }
  return list;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string Threshold::Text() const {
  std::array<char, 32> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  return std::string(digits.data(), end) + " " + unit;
}

std::vector<std::string_view> KnownUnits() {
  std::vector<std::string_view> units;
  for (const SensorFamily* family : SensorFamilies()) {
    for (const std::string_view unit : family->units) {
      if (std::find(units.begin(), units.end(), unit) == units.end()) units.push_back(unit);
    }
  }
  return units;
}

std::optional<Threshold> ParseThreshold(std::string_view text, std::string* why) {
  const std::string_view typed = Trimmed(text);
  std::string_view rest = typed;
  if (rest.starts_with('+')) rest.remove_prefix(1);
  // A number begins with a digit or a point (after its sign): from_chars alone
  // would also take "inf" and "nan".
  const std::size_t first = rest.starts_with('-') ? 1 : 0;
  if (rest.size() <= first || !(IsDigit(rest[first]) || rest[first] == '.')) {
    Say(why, "a threshold is a number and a unit, such as 100V or 2V/m");
    return std::nullopt;
  }
  Threshold threshold;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), threshold.value,
                                            std::chars_format::general);
  if (error != std::errc() || !std::isfinite(threshold.value)) {
    Say(why, "a threshold is a number and a unit, such as 100V or 2V/m");
    return std::nullopt;
  }
  const std::string_view unit = Trimmed(rest.substr(static_cast<std::size_t>(end - rest.data())));
  if (unit.empty()) {
    Say(why, "a threshold needs its unit, that of the records it is for (" + UnitList() + ")");
    return std::nullopt;
  }
  for (const std::string_view known : KnownUnits()) {
    if (unit == known || unit == AsciiSpelling(known)) {
      threshold.unit = std::string(known);
      return threshold;
    }
  }
  Say(why, "no record's values are in " + std::string(unit) + "; the units are " + UnitList());
  return std::nullopt;
}

std::optional<std::vector<std::int32_t>> ParseShifts(std::string_view text, std::string* why) {
  std::vector<std::int32_t> starts;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = text.find(',', from);
    const std::string_view piece = Trimmed(text.substr(from, comma - from));
    const std::size_t colon = piece.find(':');
    const bool shaped =
        colon != std::string_view::npos && (colon == 1 || colon == 2) &&
        piece.size() == colon + 3 &&
        std::all_of(piece.begin(), piece.end(), [](char c) { return IsDigit(c) || c == ':'; }) &&
        piece.find(':', colon + 1) == std::string_view::npos;
    int hours = 0;
    int minutes = 0;
    if (shaped) {
      std::from_chars(piece.data(), piece.data() + colon, hours);
      std::from_chars(piece.data() + colon + 1, piece.data() + piece.size(), minutes);
    }
    if (!shaped || hours > 23 || minutes > 59) {
      Say(why, "a shift starts at a time of day HH:MM (00:00 to 23:59), such as 06:00,14:00,22:00");
      return std::nullopt;
    }
    const std::int32_t start = hours * 60 + minutes;
    if (std::find(starts.begin(), starts.end(), start) != starts.end()) {
      Say(why, "two shifts start at " + ShiftName(start));
      return std::nullopt;
    }
    starts.push_back(start);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  std::sort(starts.begin(), starts.end());
  return starts;
}

std::optional<std::vector<std::uint32_t>> ParsePercentiles(std::string_view text,
                                                           std::string* why) {
  std::vector<std::uint32_t> out;
  std::size_t from = 0;
  const std::string_view shape =
      "percentiles are numbers from 0 to 100 with at most three decimals, such as 50,95,99.9";
  while (true) {
    const std::size_t comma = text.find(',', from);
    const std::string_view piece = Trimmed(text.substr(from, comma - from));
    const std::size_t point = piece.find('.');
    const std::string_view whole = piece.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : piece.substr(point + 1);
    const auto digits = [](std::string_view d) {
      return std::all_of(d.begin(), d.end(), [](char c) { return IsDigit(c); });
    };
    if (whole.empty() || whole.size() > 3 || !digits(whole) || decimals.size() > 3 ||
        !digits(decimals) || (point != std::string_view::npos && decimals.empty())) {
      Say(why, std::string(shape));
      return std::nullopt;
    }
    std::uint32_t value = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), value);
    value *= kPercentScale;
    std::uint32_t scale = kPercentScale;
    for (const char d : decimals) {
      scale /= 10;
      value += static_cast<std::uint32_t>(d - '0') * scale;
    }
    if (value > 100 * kPercentScale) {
      Say(why, std::string(shape));
      return std::nullopt;
    }
    out.push_back(value);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (out.size() > kMostPercentiles) {
    Say(why, "at most " + std::to_string(kMostPercentiles) + " percentiles");
    return std::nullopt;
  }
  return out;
}

std::string PercentileName(std::uint32_t thousandths) {
  if (thousandths == 50 * kPercentScale) return "median";
  // Appended rather than "p" + to_string(...), which GCC 12 at -O3 takes for
  // an overlapping copy (-Wrestrict).
  std::string name(1, 'p');
  name += std::to_string(thousandths / kPercentScale);
  std::uint32_t rest = thousandths % kPercentScale;
  if (rest != 0) {
    name += '.';
    for (std::uint32_t scale = kPercentScale / 10; rest != 0; scale /= 10) {
      name += static_cast<char>('0' + rest / scale);
      rest %= scale;
    }
  }
  return name;
}

std::string ShiftName(std::int32_t startMinute) {
  const auto two = [](std::int32_t v) {
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  };
  return two(startMinute / 60) + ":" + two(startMinute % 60);
}

}  // namespace korvan
