// How soon a stop takes: korvan-convert export of one long record into a named
// file, in each format, sent SIGTERM while it reads the record's entries, at a
// known point (the hold of tools/hold_calls.cpp keeps the read of entry
// `--at` × events until the signal is sent): the time from the signal to the
// exit, and the lines (a workbook's rows) written after the signal. Against a
// floor outside the project's code in the same run: dd writing a file of the
// fixed CSV's size in blocks of its lines, sent SIGTERM the same way at the
// same share of its file.
//
//   stop_bench [--entries=2000000,20000000] [--formats=csv,tidy,xlsx] [--runs=5]
//              [--at=0.03] [--convert=PATH] [--dir=FOLDER]
//
// --convert runs another build of korvan-convert (an earlier one, to compare).
// The recordings (ESD_CDM, one record of `entries` events) are written once
// into FOLDER and kept; the outputs go into FOLDER/stop_bench_out, where the
// output's name holds a file before each run, as a save into an existing name
// finds it. Run it pinned (taskset -c 0,1 stop_bench) for two cores: the
// programs it starts inherit the pinning.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "family_recordings.hpp"
#include "recording/layout.hpp"

#ifndef KORVAN_BENCH_DIR
#define KORVAN_BENCH_DIR "."
#endif
#ifndef KORVAN_CONVERT
#error "KORVAN_CONVERT must name the korvan-convert to run"
#endif
#ifndef KORVAN_HOLD_CALLS
#error "KORVAN_HOLD_CALLS must name the hold to preload"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The descriptors the hold tells on and waits on, in the programs started.
constexpr int kHeldFd = 100;
constexpr int kGoFd = 101;
// The fixed CSV's block: the entries its walk hands to a writer at once.
constexpr std::uint32_t kBlockEntries = 32768;

struct Config {
  std::vector<std::uint32_t> entries{2'000'000, 20'000'000};
  std::vector<std::string> formats{"csv", "tidy", "xlsx"};
  int runs = 5;
  double at = 0.03;
  fs::path convert = KORVAN_CONVERT;
  fs::path dir = KORVAN_BENCH_DIR;
};

std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> words;
  while (!text.empty()) {
    const auto comma = text.find(',');
    words.emplace_back(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  return words;
}

Config Parse(int argc, char** argv) {
  Config config;
  korvan::bench::OwnFlags()
      .Value("entries",
             [&config](std::string_view list) {
               config.entries.clear();
               for (const std::string& n : Split(list)) {
                 config.entries.push_back(
                     korvan::bench::OwnFlags::ReadNumber<std::uint32_t>("entries", n));
               }
             })
      .Value("formats", [&config](std::string_view list) { config.formats = Split(list); })
      .Number("runs", config.runs)
      .Number("at", config.at)
      .Path("convert", config.convert)
      .Path("dir", config.dir)
      .TakeAll(argc, argv);
  return config;
}

// A program started with the hold preloaded, its standard error into a file.
class Held {
 public:
  Held(const std::vector<std::string>& args, const std::string& hold, const fs::path& errors) {
    if (::pipe2(held_, O_CLOEXEC) != 0 || ::pipe2(go_, O_CLOEXEC) != 0) {
      throw std::runtime_error("no pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, held_[1], kHeldFd);
    posix_spawn_file_actions_adddup2(&actions, go_[0], kGoFd);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      if (!entry.starts_with("LD_PRELOAD=") && !entry.starts_with("KORVAN_HOLD")) {
        environment.emplace_back(entry);
      }
    }
    environment.push_back(std::string("LD_PRELOAD=") + KORVAN_HOLD_CALLS);
    environment.push_back("KORVAN_HOLD=" + hold);
    environment.push_back("KORVAN_HOLD_FDS=" + std::to_string(kHeldFd) + "," +
                          std::to_string(kGoFd));
    std::vector<char*> env;
    for (std::string& e : environment) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> argument = args;
    std::vector<char*> argv;
    for (std::string& a : argument) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int failed = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(held_[1]);
    ::close(go_[0]);
    if (failed != 0) throw std::runtime_error("cannot start " + args[0]);
  }
  ~Held() {
    ::close(held_[0]);
    if (go_[1] >= 0) ::close(go_[1]);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  // Waits until the program waits at the hold; false where it ended first.
  bool WaitUntilHeld() {
    pid_t thread = 0;
    return ::read(held_[0], &thread, sizeof thread) == static_cast<ssize_t>(sizeof thread);
  }
  void Signal(int signal) const { ::kill(pid_, signal); }
  // The end of the pipe lets it go on: no write, which a program ended at the
  // signal (dd is) would answer with SIGPIPE.
  void Release() {
    if (go_[1] >= 0) ::close(go_[1]);
    go_[1] = -1;
  }
  // The exit status, or minus the signal that ended it.
  int Wait() const {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int held_[2] = {-1, -1};
  int go_[2] = {-1, -1};
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The output's scratch file in `folder` (its name begins with `prefix`) as it
// is now: open, so that its first lines can be counted once the program has
// ended, even where it was removed; fd -1 where there is none.
struct Scratch {
  int fd = -1;
  std::uintmax_t size = 0;
};
Scratch ScratchNow(const fs::path& folder, const std::string& prefix) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.path().filename().string().starts_with(prefix)) continue;
    Scratch scratch;
    scratch.fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (scratch.fd >= 0 && ::fstat(scratch.fd, &st) == 0) {
      scratch.size = static_cast<std::uintmax_t>(st.st_size);
    }
    return scratch;
  }
  return {};
}

// The lines that end within the scratch file's first `size` bytes; closes it.
std::int64_t LinesIn(Scratch scratch) {
  if (scratch.fd < 0) return 0;
  std::int64_t lines = 0;
  std::vector<char> buffer(1 << 20);
  for (std::uintmax_t at = 0; at < scratch.size;) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uintmax_t>(buffer.size(), scratch.size - at));
    const ssize_t n = ::pread(scratch.fd, buffer.data(), want, static_cast<off_t>(at));
    if (n <= 0) break;
    lines += std::count(buffer.begin(), buffer.begin() + n, '\n');
    at += static_cast<std::uintmax_t>(n);
  }
  ::close(scratch.fd);
  return lines;
}

// "stopped after N of" in the program's messages: the events it kept; -1
// where it kept none of them (the output given up, the previous file kept).
std::int64_t EventsKept(const std::string& errors) {
  const std::string_view said = "stopped after ";
  const auto at = errors.find(said);
  if (at == std::string::npos) return -1;
  const auto from = at + said.size();
  if (errors.compare(from, 10, "the output") == 0) return -2;  // complete, kept
  return std::stoll(errors.substr(from));
}

struct Run {
  double ms = 0;           // from the signal to the exit
  std::int64_t after = 0;  // lines (rows) written after the signal
  std::int64_t kept = 0;   // events kept; -1 given up, -2 complete and kept
  int status = 0;
};

struct Summary {
  std::vector<double> ms;
  std::vector<std::int64_t> after;
  int givenUp = 0;
  int whole = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
std::int64_t MedianOf(std::vector<std::int64_t> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Lines each output holds before its events: the fixed CSV's title and column
// titles, the tidy CSV's header row.
std::int64_t HeadLines(const std::string& format) {
  return format == "csv" ? 2 : format == "tidy" ? 1 : 0;
}

Run StopExport(const Config& config, const fs::path& recording, std::uint32_t entries,
               std::uint32_t heldAt, const std::string& format) {
  const fs::path out = config.dir / "stop_bench_out";
  fs::remove_all(out);
  fs::create_directories(out);
  const std::string name = format == "xlsx"   ? "out.xlsx"
                           : format == "tidy" ? "out_tidy.csv"
                                              : "out.csv";
  std::ofstream(out / name) << "old";
  const std::int64_t offset = korvan::kBlockSize + korvan::kEntryOffset +
                              std::int64_t{heldAt} * static_cast<std::int64_t>(korvan::kEntrySize);
  const fs::path errors = out / "errors.txt";
  Held held({config.convert.string(), "export", recording.string(), "-q", "-f", format, "-o",
             (out / name).string()},
            "read:" + recording.filename().string() + ":" + std::to_string(offset), errors);
  Run run;
  if (!held.WaitUntilHeld()) throw std::runtime_error("the export ended before the hold");
  held.Signal(SIGTERM);
  const auto signalled = Clock::now();
  const Scratch before = format == "xlsx" ? Scratch{} : ScratchNow(out, name + ".part-");
  held.Release();
  run.status = held.Wait();
  run.ms = std::chrono::duration<double, std::milli>(Clock::now() - signalled).count();
  run.kept = EventsKept(Slurp(errors));
  if (format == "xlsx") {
    // The one-thread walk has taken every entry before the held read.
    run.after = run.kept >= 0 ? run.kept - heldAt : std::int64_t{entries} - heldAt;
  } else {
    const std::int64_t atSignal = std::max<std::int64_t>(LinesIn(before) - HeadLines(format), 0);
    // Given up or kept whole: every line to the last was written, after the signal
    // those not written before it.
    run.after = (run.kept < 0 ? std::int64_t{entries} : run.kept) - atSignal;
  }
  return run;
}

// dd writing `bytes` in blocks of `block` into a file, held at `at` bytes.
double StopDd(const Config& config, std::uintmax_t bytes, std::uintmax_t block, std::uintmax_t at) {
  const fs::path out = config.dir / "stop_bench_out";
  fs::remove_all(out);
  fs::create_directories(out);
  const fs::path file = out / "dd.out";
  Held held({"dd", "if=/dev/zero", "of=" + file.string(), "bs=" + std::to_string(block),
             "count=" + std::to_string(bytes / block + 1), "status=none"},
            "write:dd.out:" + std::to_string(at / block * block), out / "errors.txt");
  if (!held.WaitUntilHeld()) throw std::runtime_error("dd ended before the hold");
  held.Signal(SIGTERM);
  const auto signalled = Clock::now();
  held.Release();
  held.Wait();
  return std::chrono::duration<double, std::milli>(Clock::now() - signalled).count();
}

}  // namespace

int main(int argc, char** argv) try {
  const Config config = Parse(argc, argv);
  const korvan::bench::Family& family = korvan::bench::kFamilies[0];
  std::printf("%-6s %11s %10s %18s %24s  %s\n", "format", "events", "held at", "signal→exit ms",
              "lines after the signal", "ended");
  std::printf("%-6s %11s %10s %18s %24s\n", "", "", "", "median (max)", "median (max, blocks)");
  for (const std::uint32_t entries : config.entries) {
    const fs::path recording = config.dir / ("stop_bench_" + std::to_string(entries) + ".esd");
    korvan::bench::MakeFamilyRecording(recording, family, entries);
    const auto heldAt =
        std::max<std::uint32_t>(kBlockEntries, static_cast<std::uint32_t>(config.at * entries) /
                                                   kBlockEntries * kBlockEntries);
    // The floor: the fixed CSV's bytes (about 30 a line) in blocks of its lines.
    const std::uintmax_t line = 30;
    std::vector<double> dd;
    for (int r = 0; r < config.runs; ++r) {
      dd.push_back(StopDd(config, std::uintmax_t{entries} * line, kBlockEntries * line,
                          std::uintmax_t{heldAt} * line));
    }
    std::printf("%-6s %11u %10u %10.2f (%5.2f) %24s\n", "dd", entries, heldAt, Median(dd),
                *std::max_element(dd.begin(), dd.end()), "≤ 1 block");
    for (const std::string& format : config.formats) {
      Summary s;
      for (int r = 0; r < config.runs; ++r) {
        const Run run = StopExport(config, recording, entries, heldAt, format);
        s.ms.push_back(run.ms);
        s.after.push_back(run.after);
        if (run.kept == -1) ++s.givenUp;
        if (run.kept == -2) ++s.whole;
      }
      const std::int64_t most = *std::max_element(s.after.begin(), s.after.end());
      char after[64];
      std::snprintf(after, sizeof after, "%lld (%lld, %.2f)",
                    static_cast<long long>(MedianOf(s.after)), static_cast<long long>(most),
                    static_cast<double>(most) / kBlockEntries);
      std::string ended = "partial";
      if (s.givenUp > 0) ended += ", " + std::to_string(s.givenUp) + " given up";
      if (s.whole > 0) ended += ", " + std::to_string(s.whole) + " whole";
      std::printf("%-6s %11u %10u %10.2f (%5.2f) %24s  %s\n", format.c_str(), entries, heldAt,
                  Median(s.ms), *std::max_element(s.ms.begin(), s.ms.end()), after, ended.c_str());
    }
  }
  fs::remove_all(config.dir / "stop_bench_out");
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "stop_bench: %s\n", e.what());
  return 1;
}
