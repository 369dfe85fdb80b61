#include "command_runner.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace korvan::testing {

namespace {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Check(int rc, const char* what) {
  if (rc != 0) throw std::runtime_error(std::string(what) + " failed");
}

class FileActions {
 public:
  FileActions() { Check(posix_spawn_file_actions_init(&actions_), "file actions"); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

// A pseudo-terminal. The parent holds the slave until the child has its own
// copy: a master whose slave was never opened reads as closed at once.
struct Terminal {
  int master = -1;
  int slave = -1;
};

Terminal OpenTerminal() {
  Terminal t;
  t.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t.master < 0 || grantpt(t.master) != 0 || unlockpt(t.master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  t.slave = ::open(ptsname(t.master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t.slave < 0) throw std::runtime_error("no pseudo-terminal slave");
  return t;
}

// Everything written to a pipe or terminal until its last writer closed it.
std::string Drain(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // end of the pipe; EIO once a terminal's slave is closed
    }
  }
  return text;
}

}  // namespace

RunResult RunConvert(const std::vector<std::string>& args, const RunOptions& options) {
  const auto outPath =
      options.stdoutTarget.empty() ? options.scratch / "stdout.bin" : options.stdoutTarget;
  const auto errPath = options.scratch / "stderr.txt";

  std::vector<std::string> argv{KORVAN_CONVERT};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  FileActions actions;
  Check(posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0), "stdin");
  int pipeEnds[2] = {-1, -1};
  int goneEnds[2] = {-1, -1};
  if (options.stdoutReaderGone) {
    Check(::pipe2(goneEnds, O_CLOEXEC), "pipe");
    ::close(goneEnds[0]);
    Check(posix_spawn_file_actions_adddup2(actions.get(), goneEnds[1], 1), "stdout pipe");
  } else if (options.whileRunning) {
    Check(::pipe2(pipeEnds, O_CLOEXEC), "pipe");
    Check(posix_spawn_file_actions_adddup2(actions.get(), pipeEnds[1], 1), "stdout pipe");
  } else {
    Check(posix_spawn_file_actions_addopen(
              actions.get(), 1, outPath.c_str(),
              O_WRONLY | O_CREAT | (options.stdoutAppends ? O_APPEND : O_TRUNC), 0644),
          "stdout");
  }
  Terminal terminal;
  if (options.stderrTerminal) {
    terminal = OpenTerminal();
    Check(posix_spawn_file_actions_adddup2(actions.get(), terminal.slave, 2), "stderr terminal");
  } else {
    Check(posix_spawn_file_actions_addopen(actions.get(), 2, errPath.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0644),
          "stderr");
  }
  Check(posix_spawn_file_actions_addchdir_np(actions.get(), options.cwd.c_str()), "chdir");
  for (const auto& [theirs, child] : options.descriptors) {
    Check(posix_spawn_file_actions_adddup2(actions.get(), theirs, child), "descriptor");
  }

  // The variables the options set replace the test's own of their names.
  std::vector<std::string> environment;
  const auto setHere = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    if (!options.tmpdir.empty() && name == "TMPDIR=") return true;
    for (const std::string& set : options.environment) {
      if (set.starts_with(name)) return true;
    }
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e) {
    if (!setHere(*e)) environment.emplace_back(*e);
  }
  if (!options.tmpdir.empty()) environment.push_back("TMPDIR=" + options.tmpdir.string());
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  std::vector<char*> env;
  for (auto& e : environment) env.push_back(e.data());
  env.push_back(nullptr);

  pid_t pid = 0;
  Check(posix_spawn(&pid, argv[0].c_str(), actions.get(), nullptr, raw.data(), env.data()),
        "spawn");

  RunResult result;
  if (options.stdoutReaderGone) ::close(goneEnds[1]);
  if (options.whileRunning && !options.stdoutReaderGone) {
    ::close(pipeEnds[1]);
    result.out = options.whileRunning(pipeEnds[0], pid);
    if (::fcntl(pipeEnds[0], F_GETFD) != -1) {
      result.out += Drain(pipeEnds[0]);
      ::close(pipeEnds[0]);
    }
  }
  if (options.stderrTerminal) {
    // posix_spawn returns once the child has run its file actions.
    ::close(terminal.slave);
    result.err = Drain(terminal.master);
    ::close(terminal.master);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
  if (options.stdoutTarget.empty() && !options.whileRunning && !options.stdoutReaderGone) {
    result.out = Slurp(outPath);
  }
  if (!options.stderrTerminal) result.err = Slurp(errPath);
  return result;
}

std::string InterruptAfter(int out, pid_t child, std::size_t bytes) {
  std::string head(bytes, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(out, head.data() + got, head.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  head.resize(got);
  ::kill(child, SIGINT);
  return head;
}

}  // namespace korvan::testing
