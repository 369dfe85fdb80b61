// Collects whole lines and hands them to the output in large writes.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "recording/file_io.hpp"

namespace korvan {

class LineSink {
 public:
  // How much is collected before it is written: large enough that the writes
  // cost little beyond the copy into the file, small enough to stay in cache.
  static constexpr std::size_t kFlushSize = 512 * 1024;

  // The buffer grows with what is collected, up to a little above kFlushSize.
  explicit LineSink(OutputFile& out) : out_(out) { buffer_.reserve(4096); }

  // At least n writable bytes at the end of what is collected.
  char* Room(std::size_t n) {
    if (used_ + n > buffer_.size()) buffer_.resize(used_ + n);
    return buffer_.data() + used_;
  }
  // Keeps what was written into Room() up to end.
  void Commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  void Append(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    used_ += text.size();
  }

  // Writes once kFlushSize is reached; false when the write failed.
  bool FlushIfFull() { return used_ < kFlushSize || Flush(); }
  // Writes everything collected; false when the write failed.
  bool Flush() {
    if (used_ == 0) return true;
    const bool ok = out_.Write(std::span(buffer_.data(), used_));
    used_ = 0;
    return ok;
  }

 private:
  OutputFile& out_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace korvan
