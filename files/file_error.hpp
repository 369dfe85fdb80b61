// The reasons the converter itself gives for refusing a file, as error codes
// beside the system's own, so that a front end words them all the same way.
#pragma once

#include <string>
#include <system_error>

namespace korvan {

enum class FileError {
  NotRegularFile = 1,  // a recording that is a FIFO, a device, a terminal or a socket
  IsTheRecording,      // an output that is the recording being read, by any name or link
  NoWorkbooks,         // a workbook asked of a build without libxlsxwriter
};

inline const std::error_category& FileErrorCategory() {
  class Category final : public std::error_category {
   public:
    const char* name() const noexcept override { return "korvan file"; }
    std::string message(int code) const override {
      switch (static_cast<FileError>(code)) {
        case FileError::NotRegularFile:
          return "Not a regular file";
        case FileError::IsTheRecording:
          return "It is the recording being read";
        case FileError::NoWorkbooks:
          return "This build writes no .xlsx workbooks";
      }
      return "Unknown file error";
    }
  };
  static const Category category;
  return category;
}

inline std::error_code make_error_code(FileError e) {
  return {static_cast<int>(e), FileErrorCategory()};
}

}  // namespace korvan

template <>
struct std::is_error_code_enum<korvan::FileError> : std::true_type {};
