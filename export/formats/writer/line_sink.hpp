// Whole lines collected in memory, and handed to the output in large writes.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "files/file_io.hpp"

namespace korvan {

// Text built in place: Room(n) gives at least n writable bytes at the end of
// what is collected, Commit(end) keeps what was written there up to end.
class LineBuffer {
 public:
  // The buffer grows with what is collected.
  LineBuffer() { buffer_.reserve(4096); }

  char* Room(std::size_t n) {
    if (used_ + n > buffer_.size()) buffer_.resize(used_ + n);
    return buffer_.data() + used_;
  }
  void Commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  void Append(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    used_ += text.size();
  }

  std::span<const char> text() const { return {buffer_.data(), used_}; }
  std::size_t size() const { return used_; }
  void Clear() { used_ = 0; }

 private:
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

class LineSink : public LineBuffer {
 public:
  // How much is collected before it is written: large enough that the writes
  // cost little beyond the copy into the file, small enough to stay in cache.
  static constexpr std::size_t kFlushSize = 512 * 1024;

  explicit LineSink(OutputFile& out) : out_(out) {}

  // Writes once kFlushSize is reached; false when the write failed.
  bool FlushIfFull() { return size() < kFlushSize || Flush(); }
  // Writes everything collected; false when the write failed.
  bool Flush() {
    if (size() == 0) return true;
    const bool ok = out_.Write(text());
    Clear();
    return ok;
  }

 private:
  OutputFile& out_;
};

}  // namespace korvan
