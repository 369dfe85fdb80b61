#include "export/formats/workbook/workbook_calls.hpp"

#include <xlsxwriter.h>

#include <deque>
#include <string_view>
#include <utility>

namespace korvan::xlsx {

namespace {

class XlsxCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "xlsx"; }
  std::string message(int code) const override {
    return lxw_strerror(static_cast<lxw_error>(code));
  }
};

// Reasons with their own words, each stored once for the process's life (an
// error code refers to its message by number).
class TextCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "korvan reason"; }
  std::string message(int code) const override {
    const std::lock_guard lock(mutex_);
    return Known(code) ? reasons_[static_cast<std::size_t>(code - 1)].text : "Unknown reason";
  }
  std::error_condition default_error_condition(int code) const noexcept override {
    const std::lock_guard lock(mutex_);
    const int errorNumber =
        Known(code) ? reasons_[static_cast<std::size_t>(code - 1)].errorNumber : 0;
    if (errorNumber == 0) return {code, *this};
    return std::generic_category().default_error_condition(errorNumber);
  }

  int Code(std::string text, int errorNumber) {
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < reasons_.size(); ++i) {
      if (reasons_[i].errorNumber == errorNumber && reasons_[i].text == text) {
        return static_cast<int>(i + 1);
      }
    }
    reasons_.push_back({std::move(text), errorNumber});
    return static_cast<int>(reasons_.size());
  }

 private:
  struct Reason {
    std::string text;
    int errorNumber = 0;
  };
  bool Known(int code) const {
    return code >= 1 && static_cast<std::size_t>(code) <= reasons_.size();
  }

  mutable std::mutex mutex_;
  std::deque<Reason> reasons_;
};

TextCategory& Texts() {
  static TextCategory category;
  return category;
}

}  // namespace

const std::error_category& LibraryErrorCategory() {
  static const XlsxCategory category;
  return category;
}

bool IsLibraryLine(std::string_view line) {
  return line.starts_with("[ERROR]") || line.starts_with("[WARNING]");
}

std::string OtherLines(std::string_view caught) {
  std::string others;
  for (std::size_t at = 0; at < caught.size();) {
    std::size_t end = caught.find('\n', at);
    end = end == std::string_view::npos ? caught.size() : end + 1;
    const std::string_view line = caught.substr(at, end - at);
    if (!IsLibraryLine(line)) others += line;
    at = end;
  }
  return others;
}

std::error_code ReasonWithText(std::string text, int errorNumber) {
  TextCategory& texts = Texts();
  return {texts.Code(std::move(text), errorNumber), texts};
}

}  // namespace korvan::xlsx
