// What libxlsxwriter prints never reaches the user: the library reports its
// failures as "[ERROR]..." and "[WARNING]..." lines on the C stderr stream, so
// the workbook makes its calls that can print inside a CaughtStderr and says
// the failure itself, with the reason taken from errno or the library's error
// code. Also the reasons that carry their own words (the folder they are
// about).
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

namespace korvan::xlsx {

// While one lives, what C code writes to stderr is caught instead of shown.
// One at a time in the process (they wait for each other); lines of other code
// caught meanwhile (another thread's) are passed on to stderr at the end.
// Where the C library gives no way to catch the stream, nothing is caught.
class CaughtStderr {
 public:
  CaughtStderr();
  ~CaughtStderr();
  CaughtStderr(const CaughtStderr&) = delete;
  CaughtStderr& operator=(const CaughtStderr&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
  std::FILE* shown_ = nullptr;  // the stderr stream as it was
};

// Whether a line is one of libxlsxwriter's own.
bool IsLibraryLine(std::string_view line);

// A reason in its own words (its message is the text) that stands for the
// system's errno (none: 0): it compares equal to errno's std::errc, so that
// code asking "was it a full disk?" still can.
std::error_code ReasonWithText(std::string text, int errorNumber);

}  // namespace korvan::xlsx
