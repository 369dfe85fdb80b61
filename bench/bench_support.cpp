#include "bench_support.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "recording/page_buffer.hpp"

extern char** environ;

namespace korvan::bench {

namespace fs = std::filesystem;

void WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("cannot write the bench recording");
    done += static_cast<std::size_t>(n);
  }
}

void WriteOnce(const fs::path& path, std::uintmax_t size, const std::function<void(int fd)>& fill) {
  std::error_code ec;
  if (fs::file_size(path, ec) == size) return;
  fs::create_directories(path.parent_path());
  const fs::path partial = path.string() + ".part";
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + partial.string());
  std::fprintf(stderr, "writing %s ...\n", path.c_str());
  try {
    fill(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  fs::rename(partial, path);
}

std::uint64_t SequentialRead(const fs::path& path, std::size_t chunk) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  PageBuffer buffer(chunk);
  std::uint64_t sum = 0;
  for (off_t at = 0;; at += static_cast<off_t>(buffer.size())) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
    if (n <= 0) break;
    sum += buffer.data()[n - 1];  // touch what was read
  }
  ::close(fd);
  return sum;
}

void CopyWithDd(const fs::path& path) {
  if (!RunProgram({"dd", "if=" + path.string(), "of=/dev/null", "bs=1M", "status=none"})) {
    throw std::runtime_error("dd of " + path.string() + " failed");
  }
}

std::int64_t StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
      return std::stoll(line.substr(length + 1)) * 1024;  // "VmHWM:   1234 kB"
    }
  }
  return -1;
}

void ResetPeakResidentSet() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

namespace {

// Spawns args (a path, or a name searched on PATH) and returns its wait status,
// or -1 when it could not be started.
// With quiet, its standard output goes to /dev/null.
int Spawn(const char* program, bool searchPath, std::vector<std::string> args, bool quiet = false) {
  std::vector<char*> raw;
  for (auto& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);
  std::fflush(stdout);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = searchPath
                          ? posix_spawnp(&pid, program, &actions, nullptr, raw.data(), environ)
                          : posix_spawn(&pid, program, &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

}  // namespace

bool RunFreshProcess(std::vector<std::string> args) {
  return Spawn("/proc/self/exe", false, std::move(args)) != -1;
}

std::int64_t PeakResidentSetOfRun(std::vector<std::string> command, bool quiet) {
  char report[] = "/tmp/korvan_bench_time_XXXXXX";
  const int fd = ::mkstemp(report);
  if (fd < 0) return -1;
  ::close(fd);
  const std::string time = "/usr/bin/time";
  std::vector<std::string> timed{time, "-f", "%M", "-o", report};
  timed.insert(timed.end(), command.begin(), command.end());
  std::int64_t kib = -1;
  if (Spawn(time.c_str(), false, std::move(timed), quiet) == 0) {
    std::ifstream in(report);
    in >> kib;
    if (!in) kib = -1;
  }
  ::unlink(report);
  return kib < 0 ? -1 : kib * 1024;
}

std::int64_t PeakResidentSetOfFreshProcess(std::vector<std::string> args) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return -1;
  args.at(0) = self.string();
  return PeakResidentSetOfRun(std::move(args));
}

bool RunProgram(std::vector<std::string> args) {
  const std::string program = args.at(0);
  const int status = Spawn(program.c_str(), true, std::move(args));
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunProgramQuietly(std::vector<std::string> args) {
  const std::string program = args.at(0);
  const int status = Spawn(program.c_str(), true, std::move(args), true);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const auto& run : runs) {
    const std::string& name = run.run_name.function_name;
    if (run.run_type == Run::RT_Iteration) {
      times_[name].push_back(run.GetAdjustedRealTime());
    } else if (run.aggregate_name == "mean") {
      means_[name] = run.GetAdjustedRealTime();  // all there is with aggregates only
    }
  }
  ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::Mean(const std::string& name) const {
  if (const auto mean = means_.find(name); mean != means_.end()) return mean->second;
  const auto it = times_.find(name);
  if (it == times_.end() || it->second.empty()) return 0;
  double sum = 0;
  for (const double t : it->second) sum += t;
  return sum / static_cast<double>(it->second.size());
}

OwnFlags& OwnFlags::Value(std::string name, Take take) {
  flags_.push_back({std::move(name), std::move(take), {}});
  return *this;
}

OwnFlags& OwnFlags::Switch(std::string name, std::function<void()> set) {
  flags_.push_back({std::move(name), {}, std::move(set)});
  return *this;
}

bool OwnFlags::TakeOne(std::string_view argument) const {
  if (!argument.starts_with("--")) return false;
  argument.remove_prefix(2);
  const std::size_t equals = argument.find('=');
  const std::string_view name = argument.substr(0, equals);
  for (const Flag& flag : flags_) {
    if (flag.name != name) continue;
    if (flag.on && equals == std::string_view::npos) {
      flag.on();
      return true;
    }
    if (flag.value && equals != std::string_view::npos) {
      flag.value(argument.substr(equals + 1));
      return true;
    }
  }
  return false;
}

void OwnFlags::TakeOwn(int& argc, char** argv) const {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (!TakeOne(argv[i])) argv[kept++] = argv[i];
  }
  argc = kept;
}

void OwnFlags::TakeAll(int argc, char** argv) const {
  for (int i = 1; i < argc; ++i) {
    if (!TakeOne(argv[i])) throw std::invalid_argument("unknown argument: " + std::string(argv[i]));
  }
}

}  // namespace korvan::bench
