#include "export/formats/workbook/workbook_making.hpp"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "export/formats/workbook/workbook_calls.hpp"

#if defined(__unix__) || defined(__APPLE__)
#define KORVAN_MAKE_IN_CHILD 1
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

namespace korvan::xlsx {

namespace {

Made MakeHere(lxw_workbook* workbook) {
  Made made;
  const CaughtStderr quiet;
  errno = 0;
  made.closed = workbook_close(workbook);
  if (made.closed != LXW_NO_ERROR) made.errorNumber = errno;
  return made;
}

#ifdef KORVAN_MAKE_IN_CHILD

// How often a making in the child is asked whether to stop.
constexpr int kPollMilliseconds = 20;

// The child of a process with other threads has only the thread that forked
// it: a lock another thread held at the fork stays held there. The C
// library's allocator takes care of its own locks across a fork;
// AddressSanitizer's allocator (as g++ 12 and clang 14 have it) does not, so a
// sanitized process forks only while it has no other thread.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAllocatorSurvivesFork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAllocatorSurvivesFork = false;
#else
constexpr bool kAllocatorSurvivesFork = true;
#endif
#else
constexpr bool kAllocatorSurvivesFork = true;
#endif

bool OnlyThread() {
  struct stat task {};
  // A folder's link count is 2 plus its subfolders: one a thread.
  return ::stat("/proc/self/task", &task) == 0 && task.st_nlink == 3;
}

// What the child tells its parent: workbook_close's outcome.
struct Report {
  std::int32_t closed = 0;
  std::int32_t errorNumber = 0;
};

[[noreturn]] void MakeAndReport(lxw_workbook* workbook, int reportFd, pid_t parent) {
#ifdef __linux__
  // The child ends with its parent, however that ends.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(1);
#else
  (void)parent;
#endif
  // What the library prints goes nowhere: the report says what happened. A
  // stream of its own, since a thread of the parent may have held stderr's.
  const int quiet = ::open("/dev/null", O_WRONLY);
  if (quiet >= 0) {
    ::dup2(quiet, STDERR_FILENO);
    if (std::FILE* stream = ::fdopen(quiet, "w")) stderr = stream;
  }
  errno = 0;
  Report report;
  report.closed = workbook_close(workbook);
  if (report.closed != LXW_NO_ERROR) report.errorNumber = errno;
  while (::write(reportFd, &report, sizeof report) < 0 && errno == EINTR) {
  }
  ::_exit(0);
}

bool ReportPipe(int (&fds)[2]) {
#ifdef __linux__
  return ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0;
#else
  if (::pipe(fds) != 0) return false;
  for (const int fd : fds) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  return true;
#endif
}

// The making in a child process; false where no child could be made.
bool MakeInChild(lxw_workbook* workbook, Progress& progress, Made& made) {
  int fds[2];
  if (!ReportPipe(fds)) return false;
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    ::close(fds[0]);
    MakeAndReport(workbook, fds[1], parent);
  }
  ::close(fds[1]);

  Report report;
  std::size_t got = 0;
  const auto readReport = [&] {
    while (got < sizeof report) {
      const ssize_t n = ::read(fds[0], reinterpret_cast<char*>(&report) + got, sizeof report - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        return;
      }
    }
  };
  bool armed = false;  // a poll found no stop requested: the next stop is the making's
  bool reaped = false;
  int status = 0;
  while (!reaped) {
    if (!progress.StopRequested()) {
      armed = true;
    } else if (armed) {
      ::kill(child, SIGKILL);
      made.stopped = true;
      break;
    }
    pollfd ready{fds[0], POLLIN, 0};
    if (::poll(&ready, 1, kPollMilliseconds) > 0) readReport();
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) {
      reaped = true;
    } else if (ended < 0 && errno != EINTR) {
      break;  // reaped elsewhere (SIGCHLD ignored): what the pipe holds says it all
    }
  }
  if (!reaped) {
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  readReport();
  ::close(fds[0]);
  if (made.stopped) return true;
  if (got == sizeof report) {
    made.closed = report.closed;
    made.errorNumber = report.errorNumber;
  } else {
    const std::string how = WIFSIGNALED(status) ? "by signal " + std::to_string(WTERMSIG(status))
                                                : "with status " + std::to_string(status);
    made.error = ReasonWithText("the process making the workbook ended " + how, 0);
  }
  return true;
}

#endif

}  // namespace

Made MakeWorkbook(lxw_workbook* workbook, Progress& progress, bool inChild) {
#ifdef KORVAN_MAKE_IN_CHILD
  if (inChild && (kAllocatorSurvivesFork || OnlyThread())) {
    Made made;
    if (MakeInChild(workbook, progress, made)) {
      // The child made the file from its copy; this process's copy is freed
      // unclosed.
      const CaughtStderr quiet;
      lxw_workbook_free(workbook);
      return made;
    }
  }
#else
  (void)progress;
  (void)inChild;
#endif
  return MakeHere(workbook);
}

}  // namespace korvan::xlsx
