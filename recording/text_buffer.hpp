// Single-byte text built from printf-style pieces, without ever consulting the
// process locale: the point is always the decimal mark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvan {

class TextBuffer {
 public:
  void Clear() { text_.clear(); }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  const std::string& str() const { return text_; }
  std::string Take() { return std::move(text_); }
  void Truncate(std::size_t length) { text_.resize(length); }
  void Reserve(std::size_t n) { text_.reserve(n); }

  TextBuffer& Append(std::string_view s) {
    text_.append(s);
    return *this;
  }
  TextBuffer& Byte(std::uint8_t b) {
    text_.push_back(static_cast<char>(b));
    return *this;
  }
  TextBuffer& CrLf() { return Append("\r\n"); }

  // "%d", "%3d" (width, blanks) and "%05d" (width, zeros).
  TextBuffer& Int(std::int64_t value, int width = 0, bool zeros = false);
  // "%W.Pf": fixed point with P decimals, right-aligned in W characters.
  TextBuffer& Fixed(double value, int width, int precision);
  // "%W.Pe": one digit, P decimals, e, sign, at least two exponent digits.
  TextBuffer& Exponent(double value, int width, int precision);

 private:
  void Pad(std::string_view digits, int width, bool zeros);

  std::string text_;
};

}  // namespace korvan
