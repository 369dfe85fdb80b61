#include "export/text/json.hpp"

#include <cmath>

#include "export/text/tidy_text.hpp"

namespace korvan {

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      constexpr std::string_view kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

Json& Json::Key(std::string_view key) {
  Comma();
  AppendJsonString(out_, key);
  out_ += ':';
  fresh_ = true;
  return *this;
}

Json& Json::Open(char bracket) {
  Comma();
  out_ += bracket;
  fresh_ = true;
  return *this;
}

Json& Json::Close(char bracket) {
  out_ += bracket;
  fresh_ = false;
  return *this;
}

Json& Json::String(std::string_view text) {
  Comma();
  AppendJsonString(out_, text);
  return *this;
}

Json& Json::Number(double value) {
  Comma();
  out_ += std::isfinite(value) ? ShortestText(value) : "null";
  return *this;
}

Json& Json::Integer(std::uint64_t value) {
  Comma();
  out_ += std::to_string(value);
  return *this;
}

Json& Json::SignedInteger(std::int64_t value) {
  Comma();
  out_ += std::to_string(value);
  return *this;
}

Json& Json::Null() {
  Comma();
  out_ += "null";
  return *this;
}

void Json::Comma() {
  if (!fresh_) out_ += ',';
  fresh_ = false;
}

}  // namespace korvan
