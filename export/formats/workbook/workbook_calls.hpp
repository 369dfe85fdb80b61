// What libxlsxwriter prints never reaches the user: the library reports its
// failures as "[ERROR]..." and "[WARNING]..." lines on the C stderr stream, so
// the workbook makes its calls that can print inside a CaughtStderr and says
// the failure itself, with the reason taken from errno or the library's error
// code. Also the reasons that carry their own words (the folder they are
// about).
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

namespace korvan::xlsx {

// While one lives, what C code writes to stderr is caught instead of shown.
// One at a time in the process (they wait for each other); lines of other code
// caught meanwhile (another thread's) are passed on to stderr at the end.
// With glibc the stream is replaced (workbook_stderr.cpp); on Windows the
// stream writes to a file for the while (workbook_stderr_windows.cpp). Where
// the C library gives no way to catch the stream, nothing is caught.
class CaughtStderr {
 public:
  CaughtStderr();
  ~CaughtStderr();
  CaughtStderr(const CaughtStderr&) = delete;
  CaughtStderr& operator=(const CaughtStderr&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;  // the one scope's
  bool caught_ = false;                // stderr was taken over: given back at the end
};

// The error category of libxlsxwriter's own failures (its lxw_error codes).
const std::error_category& LibraryErrorCategory();

// Whether a line is one of libxlsxwriter's own.
bool IsLibraryLine(std::string_view line);

// The lines of caught text that are not libxlsxwriter's, to be passed on.
std::string OtherLines(std::string_view caught);

// A reason in its own words (its message is the text) that stands for the
// system's errno (none: 0): it compares equal to errno's std::errc, so that
// code asking "was it a full disk?" still can.
std::error_code ReasonWithText(std::string text, int errorNumber);

}  // namespace korvan::xlsx
