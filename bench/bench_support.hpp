// What the benchmarks share: a quiet progress, the recording written once and
// kept for the next run, the plain sequential read and dd they are measured against,
// the peak resident set of a run in a fresh process, the ratios of the
// measured times, and the parser of each benchmark's own flags.
#pragma once

#include <benchmark/benchmark.h>

#include <charconv>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "recording/progress.hpp"

namespace korvan::bench {

// The progress as a front end gives it: the time-based Due() of the core.
class QuietProgress final : public Progress {
 public:
  void SetProgress(std::int64_t) override {}
  bool StopRequested() override { return false; }
};

// Writes all of bytes to fd; throws when it cannot.
void WriteAll(int fd, std::span<const std::uint8_t> bytes);

// Unless path already holds `size` bytes, writes it afresh: `fill` writes the
// bytes to a descriptor on path.part, which then takes the place of path.
void WriteOnce(const std::filesystem::path& path, std::uintmax_t size,
               const std::function<void(int fd)>& fill);

// One pass of the reference: the whole file, `chunk` bytes at a time, front to
// back, into a page-aligned buffer (each read at a page-aligned offset lands
// page on page); the sum of the last byte of every read, so that the reads
// are used.
std::uint64_t SequentialRead(const std::filesystem::path& path, std::size_t chunk = 1 << 20);

// dd bs=1M of the file to /dev/null: a floor outside the project's code.
void CopyWithDd(const std::filesystem::path& path);

// A /proc/self/status field ("VmRSS", "VmHWM") in bytes; -1 when not there.
std::int64_t StatusBytes(const char* field);

// Resets the resident set's high-water mark (writing 5 to clear_refs), so that
// earlier peaks do not hide the one about to be measured.
void ResetPeakResidentSet();

// Runs this program again with args (args[0] first) and waits for it; false
// when it could not be started. Memory freed by earlier runs and kept by malloc
// would hide the growth of a run measured in this process.
bool RunFreshProcess(std::vector<std::string> args);

// The peak resident set of a run of command (a program's path first), as
// /usr/bin/time gives it from outside the process, in bytes; -1 when it
// could not be measured or the run failed. With quiet, its standard output
// goes to /dev/null.
std::int64_t PeakResidentSetOfRun(std::vector<std::string> command, bool quiet = false);
// The same of this program run again with args (args[0] first).
std::int64_t PeakResidentSetOfFreshProcess(std::vector<std::string> args);

// Runs a program found on PATH (args[0]) and waits for it; true when it ran and
// exited with status 0.
bool RunProgram(std::vector<std::string> args);
// The same with its standard output going to /dev/null.
bool RunProgramQuietly(std::vector<std::string> args);

// Keeps the real time of every measured run, for the ratios printed at the end.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;
  void ReportRuns(const std::vector<Run>& runs) override;
  // Milliseconds, the mean over the repetitions; 0 when the benchmark did not run.
  double Mean(const std::string& name) const;

 private:
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> means_;
};

// A benchmark's own flags, "--name=value" or a switch "--name", each with
// where its value goes. A number that does not read whole throws
// std::invalid_argument naming the flag.
class OwnFlags {
 public:
  using Take = std::function<void(std::string_view value)>;

  // --name=VALUE, given to `take`.
  OwnFlags& Value(std::string name, Take take);
  // --name alone.
  OwnFlags& Switch(std::string name, std::function<void()> set);
  OwnFlags& Switch(std::string name, bool& into) {
    return Switch(std::move(name), [&into] { into = true; });
  }
  OwnFlags& Text(std::string name, std::string& into) {
    return Value(std::move(name), [&into](std::string_view v) { into = v; });
  }
  OwnFlags& Path(std::string name, std::filesystem::path& into) {
    return Value(std::move(name), [&into](std::string_view v) { into = std::string(v); });
  }
  template <typename T>
  requires std::integral<T> || std::floating_point<T> OwnFlags& Number(std::string name, T& into) {
    return Value(name, [&into, name](std::string_view v) { into = ReadNumber<T>(name, v); });
  }

  // Takes the flags it knows out of argv and leaves the others in order, for
  // benchmark::Initialize to read.
  void TakeOwn(int& argc, char** argv) const;
  // Every argument one of these flags; any other throws std::invalid_argument.
  void TakeAll(int argc, char** argv) const;

  template <typename T>
  static T ReadNumber(std::string_view name, std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
      throw std::invalid_argument("not a number: --" + std::string(name) + "=" + std::string(text));
    }
    return value;
  }

 private:
  // True when `argument` is one of the flags, then taken.
  bool TakeOne(std::string_view argument) const;

  struct Flag {
    std::string name;
    Take value;                // for --name=VALUE
    std::function<void()> on;  // for a switch
  };
  std::vector<Flag> flags_;
};

}  // namespace korvan::bench
