#include "tests/support/unprivileged.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvan::testing {

namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
enum ExitCode { kPassed = 0, kFailed = 1, kNoDrop = 3 };
}  // namespace

ChildResult RunUnprivileged(const std::function<bool()>& check) {
  const pid_t pid = ::fork();
  if (pid < 0) return ChildResult::Crashed;
  if (pid == 0) {
    // The child: no return into the test runner, no exit handlers.
    if (::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
          ::setresuid(kNobody, kNobody, kNobody) != 0 || ::geteuid() == 0) {
        ::_exit(kNoDrop);
      }
    }
    ::_exit(check() ? kPassed : kFailed);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return ChildResult::Crashed;
  switch (WEXITSTATUS(status)) {
    case kPassed:
      return ChildResult::Passed;
    case kFailed:
      return ChildResult::Failed;
    case kNoDrop:
      return ChildResult::NoDrop;
    default:
      return ChildResult::Crashed;
  }
}

std::ostream& operator<<(std::ostream& os, ChildResult r) {
  static constexpr const char* kNames[] = {"passed", "failed", "could not become nobody",
                                           "crashed"};
  return os << kNames[static_cast<int>(r)];
}

}  // namespace korvan::testing
