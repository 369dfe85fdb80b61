// How many processors this process may run on: its CPU affinity, which
// taskset, a container's CPU set or Windows's process affinity narrows, not
// the machine's count.
#pragma once

namespace korvan {

// At least 1.
unsigned UsableCores();

}  // namespace korvan
