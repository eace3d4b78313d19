// How many processors this process may run on.
#pragma once

namespace textrt {

// The processors of the process's affinity (sched_getaffinity), at least 1.
int processors_allowed();

}  // namespace textrt
