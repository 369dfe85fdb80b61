// CaughtStderr on POSIX systems: with glibc, the C stderr stream replaced for
// the while by one that keeps what is written to it; elsewhere nothing caught.
#include <cstdio>
#include <string>
#include <utility>

#include "export/formats/workbook/workbook_calls.hpp"

#ifdef __GLIBC__
#include <sys/types.h>
#endif

namespace korvan::xlsx {

#ifdef __GLIBC__

namespace {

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
  // The stderr stream while the catcher stands for it.
  std::FILE* shown = nullptr;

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

}  // namespace

CaughtStderr::CaughtStderr() : lock_(TheCatcher().scopes()) {
  Catcher& catcher = TheCatcher();
  if (catcher.stream() == nullptr) return;
  std::fflush(stderr);
  catcher.shown = stderr;
  stderr = catcher.stream();
  caught_ = true;
}

CaughtStderr::~CaughtStderr() {
  if (!caught_) return;
  Catcher& catcher = TheCatcher();
  stderr = std::exchange(catcher.shown, nullptr);
  const std::string others = OtherLines(catcher.Take());
  std::fwrite(others.data(), 1, others.size(), stderr);
}

#else

CaughtStderr::CaughtStderr() = default;
CaughtStderr::~CaughtStderr() = default;

#endif

}  // namespace korvan::xlsx
