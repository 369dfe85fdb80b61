// Checks of the texts the outputs write, for the harnesses: UTF-8, the rows
// and fields of an RFC 4180 CSV, and JSON's grammar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvan::fuzz {

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing beyond U+10FFFF, no sequence cut short.
inline bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    std::uint32_t c = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      n = 1, c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      n = 2, c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      n = 3, c = b & 0x07;
    } else {
      return false;
    }
    if (i + n >= text.size()) return false;  // cut short
    for (std::size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// The rows of a CSV, each without its CR LF; a line end inside quotes is the
// field's. Empty where the text does not end with CR LF.
inline std::vector<std::string_view> CsvRows(std::string_view csv) {
  std::vector<std::string_view> rows;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    if (csv[i] == '"') quoted = !quoted;
    if (!quoted && csv[i] == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      rows.push_back(csv.substr(start, i - start));
      start = i + 2;
      ++i;
    }
  }
  if (start != csv.size()) return {};
  return rows;
}

// The fields of a row (a header ending in CR LF too), quotes kept; none for a
// row whose quotes are not RFC 4180's.
inline std::vector<std::string_view> CsvFields(std::string_view row) {
  if (row.ends_with("\r\n")) row.remove_suffix(2);
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t i = 0;; ++i) {
    if (i < row.size() && row[i] == '"' && i == start) {
      // A quoted field: up to the quote that no other follows.
      for (++i; i < row.size(); ++i) {
        if (row[i] != '"') continue;
        if (i + 1 < row.size() && row[i + 1] == '"') {
          ++i;
          continue;
        }
        break;
      }
      if (i >= row.size()) return {};
      ++i;
      if (i < row.size() && row[i] != ',') return {};
    }
    if (i == row.size() || row[i] == ',') {
      fields.push_back(row.substr(start, i - start));
      if (i == row.size()) return fields;
      start = i + 1;
    } else if (row[i] == '"') {
      return {};  // a quote inside a field that is not quoted
    }
  }
}

// JSON's grammar (RFC 8259), nested 64 deep at most.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}
  bool Whole() {
    if (!Value(64)) return false;
    Blanks();
    return at_ == text_.size();
  }

 private:
  void Blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  bool Is(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  bool Digits() {
    const std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > from;
  }
  bool Number() {
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!Digits()) {
      return false;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!Digits()) return false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!Digits()) return false;
    }
    return true;
  }
  bool String() {
    if (!Is('"')) return false;
    for (; at_ < text_.size(); ++at_) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (++at_ >= text_.size()) return false;
      const char e = text_[at_];
      if (e == 'u') {
        for (int k = 0; k < 4; ++k) {
          if (++at_ >= text_.size()) return false;
          const char h = text_[at_];
          if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'))) {
            return false;
          }
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }
  bool Value(int depth) {
    if (depth == 0) return false;
    Blanks();
    if (at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '{':
        ++at_;
        if (Is('}')) return true;
        do {
          if (!String() || !Is(':') || !Value(depth - 1)) return false;
        } while (Is(','));
        return Is('}');
      case '[':
        ++at_;
        if (Is(']')) return true;
        do {
          if (!Value(depth - 1)) return false;
        } while (Is(','));
        return Is(']');
      case '"':
        return String();
      case 't':
        return Word("true");
      case 'f':
        return Word("false");
      case 'n':
        return Word("null");
      default:
        return Number();
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

inline bool IsJson(std::string_view text) {
  return JsonReader(text).Whole();
}

}  // namespace korvan::fuzz
