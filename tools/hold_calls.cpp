// A hold on a program at a known point, for the tests and benchmarks that stop
// korvan-convert: preloaded into the program (LD_PRELOAD), it makes the first
// system call that the environment chooses wait until the test lets it go on,
// after telling the test that it waits there. The test then sends its signal
// at that very point, however fast or slow the machine is.
//
//   KORVAN_HOLD=write:PATTERN:BYTES  the first write(2) into a file whose path
//                                    holds PATTERN that begins at BYTES or later
//   KORVAN_HOLD=fsync:PATTERN        the first fsync(2) of such a file
//   KORVAN_HOLD=read:PATTERN:OFFSET  the first pread(2) of such a file that
//                                    begins at OFFSET exactly
//   KORVAN_HOLD=full:PATTERN:BYTES   no wait: the first write(2) into such a
//                                    file from BYTES on fails with ENOSPC, as
//                                    on a disk that has filled up
//   KORVAN_HOLD_FDS=HELD,GO          the pipe ends it tells on (the id of the
//                                    thread held, a pid_t) and waits on (one
//                                    byte read; the pipe's end lets it go on too)
//
// A signal that comes while it waits is taken by the program's handler and
// the wait goes on: the call is made once the test lets it go. A signal sent
// to the thread held (tgkill) has been handled by then, whichever threads the
// program runs.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

enum class Call { None, Write, Fsync, Read, Full };

struct Choice {
  Call call = Call::None;
  std::array<char, 256> pattern{};
  std::int64_t at = 0;
  int held = -1;
  int go = -1;
};

using WriteFunction = ssize_t (*)(int, const void*, size_t);
using FsyncFunction = int (*)(int);
using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

std::int64_t Number(std::string_view text) {
  std::int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

Choice Parse() {
  Choice choice;
  const char* hold = std::getenv("KORVAN_HOLD");
  const char* fds = std::getenv("KORVAN_HOLD_FDS");
  if (hold == nullptr || fds == nullptr) return choice;
  const std::string_view asked(hold);
  const auto first = asked.find(':');
  if (first == std::string_view::npos) return choice;
  const std::string_view call = asked.substr(0, first);
  std::string_view rest = asked.substr(first + 1);
  const auto second = rest.find(':');
  const std::string_view pattern = rest.substr(0, second);
  if (pattern.empty() || pattern.size() >= choice.pattern.size()) return choice;
  std::memcpy(choice.pattern.data(), pattern.data(), pattern.size());
  if (second != std::string_view::npos) choice.at = Number(rest.substr(second + 1));
  const std::string_view ends(fds);
  const auto comma = ends.find(',');
  if (comma == std::string_view::npos) return choice;
  choice.held = static_cast<int>(Number(ends.substr(0, comma)));
  choice.go = static_cast<int>(Number(ends.substr(comma + 1)));
  choice.call = call == "write"   ? Call::Write
                : call == "fsync" ? Call::Fsync
                : call == "read"  ? Call::Read
                : call == "full"  ? Call::Full
                                  : Call::None;
  return choice;
}

const Choice& Chosen() {
  static const Choice choice = Parse();
  return choice;
}

std::atomic<bool> taken{false};

// Whether fd is a file whose path holds the pattern.
bool Named(int fd, const Choice& choice) {
  std::array<char, 32> link{};
  std::array<char, 4096> path{};
  const std::string_view prefix = "/proc/self/fd/";
  std::memcpy(link.data(), prefix.data(), prefix.size());
  std::array<char, 16> digits{};
  std::size_t n = 0;
  for (auto v = static_cast<unsigned>(fd); n == 0 || v > 0; v /= 10) {
    digits[n++] = static_cast<char>('0' + v % 10);
  }
  for (std::size_t k = 0; k < n; ++k) link[prefix.size() + k] = digits[n - 1 - k];
  const ssize_t length = ::readlink(link.data(), path.data(), path.size() - 1);
  if (length <= 0) return false;
  return std::string_view(path.data(), static_cast<std::size_t>(length))
             .find(choice.pattern.data()) != std::string_view::npos;
}

// Tells the test and waits until it lets the call go on.
void Wait(const Choice& choice) {
  static const auto write = Next<WriteFunction>("write");
  const auto thread = static_cast<pid_t>(::syscall(SYS_gettid));
  while (write(choice.held, &thread, sizeof thread) < 0 && errno == EINTR) {
  }
  char go = 0;
  while (::read(choice.go, &go, 1) < 0 && errno == EINTR) {
  }
}

// Whether this call is the one chosen; once one is, no other is.
bool TheOne(Call call, int fd, std::int64_t at) {
  const Choice& choice = Chosen();
  if (choice.call != call || taken.load(std::memory_order_relaxed)) return false;
  if (fd == choice.held || fd == choice.go || !Named(fd, choice)) return false;
  if ((call == Call::Write || call == Call::Full) && at < choice.at) return false;
  if (call == Call::Read && at != choice.at) return false;
  return !taken.exchange(true);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static const auto next = Next<WriteFunction>("write");
  const Call call = Chosen().call;
  if (call == Call::Write || call == Call::Full) {
    const int saved = errno;
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const bool chosen = at >= 0 && TheOne(call, fd, at);
    errno = saved;
    if (chosen && call == Call::Full) {
      errno = ENOSPC;
      return -1;
    }
    if (chosen) Wait(Chosen());
  }
  return next(fd, data, size);
}

int fsync(int fd) {
  static const auto next = Next<FsyncFunction>("fsync");
  if (TheOne(Call::Fsync, fd, 0)) Wait(Chosen());
  return next(fd);
}

ssize_t pread(int fd, void* data, size_t size, off_t offset) {
  static const auto next = Next<PreadFunction>("pread");
  if (TheOne(Call::Read, fd, offset)) Wait(Chosen());
  return next(fd, data, size, offset);
}

ssize_t pread64(int fd, void* data, size_t size, off_t offset) {
  static const auto next = Next<PreadFunction>("pread64");
  if (TheOne(Call::Read, fd, offset)) Wait(Chosen());
  return next(fd, data, size, offset);
}

}  // extern "C"
