// The cores counted are those the process may run on, not the machine's: a
// thread narrowed to one or two of them (as taskset narrows a process) counts
// just those.
#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

#include "recording/usable_cores.hpp"

namespace korvan {
namespace {

TEST(UsableCores, FollowTheAffinityMask) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<std::size_t> cpus;
  for (std::size_t c = 0; c < std::size_t{CPU_SETSIZE}; ++c) {
    if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
  }
  EXPECT_EQ(UsableCores(), cpus.size());
  for (const std::size_t narrowed : {std::size_t{1}, std::size_t{2}}) {
    if (narrowed > cpus.size()) continue;
    SCOPED_TRACE(narrowed);
    // On a thread of its own, so that the test's own mask stays as it is.
    unsigned counted = 0;
    std::thread([&] {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (std::size_t k = 0; k < narrowed; ++k) CPU_SET(cpus[k], &set);
      if (::sched_setaffinity(0, sizeof set, &set) == 0) counted = UsableCores();
    }).join();
    EXPECT_EQ(counted, narrowed);
  }
}

}  // namespace
}  // namespace korvan
