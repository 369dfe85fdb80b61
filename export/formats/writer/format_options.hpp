// A format's options of its own (export -O NAME=VALUE): each declared in its
// row with what it does, its default and the values it takes; the values
// given for a save, which its writer reads.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvan {

struct FormatOption {
  std::string_view name;                     // "layout"
  std::string_view help;                     // what it does, for --help and the man page
  std::string_view fallback;                 // its value where none is given
  std::span<const std::string_view> values;  // the values it takes, the default among them
};

// The values given for a format's options, by name; each option not given has
// its default.
class FormatSettings {
 public:
  // Sets the option's value, in place of one given before.
  void Set(std::string_view name, std::string_view value) {
    const auto it = std::find_if(given_.begin(), given_.end(),
                                 [&](const auto& setting) { return setting.first == name; });
    if (it != given_.end()) {
      it->second = value;
    } else {
      given_.emplace_back(name, value);
    }
  }

  std::string_view ValueOf(const FormatOption& option) const {
    for (const auto& [name, value] : given_) {
      if (name == option.name) return value;
    }
    return option.fallback;
  }

  bool empty() const { return given_.empty(); }

 private:
  std::vector<std::pair<std::string, std::string>> given_;
};

}  // namespace korvan
