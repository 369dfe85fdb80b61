// JSON text as the statistics write it, one value after another: objects and
// arrays opened and closed, keys, strings (quotes, backslashes and control
// characters escaped; other bytes as they are), numbers as the shortest text
// that reads back as the same double (null for one that is no finite number),
// and integers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvan {

// A JSON string of the text, in quotes.
void AppendJsonString(std::string& out, std::string_view text);

// Appends to `out`, the commas between values put in where they belong.
class Json {
 public:
  explicit Json(std::string& out) : out_(out) {}
  Json& Key(std::string_view key);
  // '{' or '['.
  Json& Open(char bracket);
  // '}' or ']'.
  Json& Close(char bracket);
  Json& String(std::string_view text);
  Json& Number(double value);
  Json& Integer(std::uint64_t value);
  Json& SignedInteger(std::int64_t value);
  Json& Null();

 private:
  void Comma();
  std::string& out_;
  bool fresh_ = true;
};

}  // namespace korvan
