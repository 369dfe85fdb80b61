// What the fuzz harnesses share: an invariant check that aborts, an input that
// counts (and can spoil) its reads, an output that keeps its writes, and the
// mixing of an input into a number that picks a fault or a stop point.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_io.hpp"

// Aborts on a broken invariant, so that libFuzzer (and the replay) report the input.
#define KORVAN_FUZZ_CHECK(condition) \
  ((condition) ? void(0) : ::korvan::fuzz::Fail(#condition, __FILE__, __LINE__))

namespace korvan::fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

// FNV-1a: the same number for the same input under every compiler, so that a
// replayed input takes the same fault as it did under the fuzzer.
inline std::uint64_t Mix(std::span<const std::uint8_t> data) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const std::uint8_t b : data) {
    h ^= b;
    h *= 0x100000001b3ULL;
  }
  return h;
}

// One read as it was asked for.
struct ReadCall {
  std::int64_t offset;
  std::int64_t length;
  bool operator==(const ReadCall&) const = default;
  bool Covers(std::int64_t at) const { return offset <= at && at < offset + length; }
};

// Wraps an input, counts the reads made and the bytes asked for, and fails or
// shortens chosen reads (counted from 0).
class CountingInput final : public InputFile {
 public:
  explicit CountingInput(InputFile& inner) : inner_(inner) {}
  std::int64_t size() const override { return inner_.size(); }
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
    const std::int64_t index = calls++;
    bytesAsked += static_cast<std::int64_t>(out.size());
    const ReadCall call{offset, static_cast<std::int64_t>(out.size())};
    if (keepCalls) asked.push_back(call);
    if (std::find(failReads.begin(), failReads.end(), index) != failReads.end()) return -1;
    // A bad spot fails every large read that covers it; a bad byte every read.
    if (out.size() > kLargeRead && call.Covers(badSpot)) return -1;
    if (call.Covers(badByte)) return -1;
    const std::int64_t n = inner_.ReadAt(offset, out);
    // Short: fewer bytes than the file holds there. A read at or past the end
    // returns nothing anyway and cannot come up short.
    if (n > 0 && std::find(shortReads.begin(), shortReads.end(), index) != shortReads.end()) {
      return n - 1;
    }
    return n;
  }

  std::int64_t calls = 0;
  std::int64_t bytesAsked = 0;
  std::vector<std::int64_t> failReads;   // these reads report failure
  std::vector<std::int64_t> shortReads;  // these come up one byte short
  std::int64_t badSpot = -1;             // reads longer than kLargeRead over it fail
  std::int64_t badByte = -1;             // every read over it fails
  bool keepCalls = false;                // keep every read in `asked`
  std::vector<ReadCall> asked;

  static constexpr std::size_t kLargeRead = 8;  // longer than any single entry read

 private:
  InputFile& inner_;
};

// Keeps what is written; write number failWrite reports failure and stores
// nothing. Later writes are stored again, so a writer that goes on is seen.
class CapturedOutput final : public OutputFile {
 public:
  explicit CapturedOutput(std::int64_t failWrite = -1) : failWrite_(failWrite) {}
  bool Write(std::span<const char> data) override {
    if (writes++ == failWrite_) return false;
    text.append(data.data(), data.size());
    ends.push_back(text.size());
    return true;
  }
  bool Close() override { return true; }
  std::string text;
  std::int64_t writes = 0;
  std::vector<std::size_t> ends;  // where each stored write ended in text

 private:
  std::int64_t failWrite_;
};

// Splits text at CR LF. The part after the last CR LF, when there is one, is
// returned as `rest`.
struct SplitLines {
  std::vector<std::string_view> lines;
  std::string_view rest;
};

inline SplitLines SplitAtCrLf(std::string_view text) {
  SplitLines out;
  for (auto at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n")) {
    out.lines.push_back(text.substr(0, at));
    text.remove_prefix(at + 2);
  }
  out.rest = text;
  return out;
}

}  // namespace korvan::fuzz
