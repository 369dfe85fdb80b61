#include "export/workbook_calls.hpp"

#include <deque>
#include <string_view>
#include <utility>

#ifdef __GLIBC__
#include <sys/types.h>
#endif

namespace korvan::xlsx {

namespace {

#ifdef __GLIBC__
// The stream that takes stderr's place: unbuffered, appending to a text that
// the scope ending takes. It is never closed: another thread may still hold it
// from a moment when it stood for stderr.
class Catcher {
 public:
  Catcher() {
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char* bytes, std::size_t n) -> ssize_t {
      auto& self = *static_cast<Catcher*>(cookie);
      const std::lock_guard lock(self.textMutex_);
      self.text_.append(bytes, n);
      return static_cast<ssize_t>(n);
    };
    stream_ = fopencookie(this, "w", io);
    if (stream_ != nullptr) std::setvbuf(stream_, nullptr, _IONBF, 0);
  }

  std::FILE* stream() const { return stream_; }
  std::mutex& scopes() { return scopes_; }
  std::string Take() {
    const std::lock_guard lock(textMutex_);
    return std::exchange(text_, {});
  }

 private:
  std::mutex scopes_;  // one CaughtStderr at a time
  std::mutex textMutex_;
  std::string text_;
  std::FILE* stream_ = nullptr;
};

Catcher& TheCatcher() {
  static Catcher* const catcher = new Catcher;  // lives as long as the process
  return *catcher;
}
#endif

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

bool IsLibraryLine(std::string_view line) {
  return line.starts_with("[ERROR]") || line.starts_with("[WARNING]");
}

#ifdef __GLIBC__
CaughtStderr::CaughtStderr() : lock_(TheCatcher().scopes()) {
  std::FILE* catcher = TheCatcher().stream();
  if (catcher == nullptr) return;
  std::fflush(stderr);
  shown_ = stderr;
  stderr = catcher;
}

CaughtStderr::~CaughtStderr() {
  if (shown_ == nullptr) return;
  stderr = shown_;
  const std::string text = TheCatcher().Take();
  // Pass on what is not the library's.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + at, end - at);
    if (!IsLibraryLine(line)) std::fwrite(line.data(), 1, line.size(), shown_);
    at = end;
  }
}
#else
CaughtStderr::CaughtStderr() = default;
CaughtStderr::~CaughtStderr() = default;
#endif

std::error_code ReasonWithText(std::string text, int errorNumber) {
  TextCategory& texts = Texts();
  return {texts.Code(std::move(text), errorNumber), texts};
}

}  // namespace korvan::xlsx
