#pragma once
// What the collab benchmark's two files share: the latency with five peers (collab_bench.cpp,
// which runs both) and the relayed throughput against the plain echo (collab_throughput.cpp).
#include <vector>

namespace bench::collab {

// The value at fraction `p` (0 to 1) of the sorted values.
double percentile(std::vector<double> v, double p);

// Prints the relayed and the echoed throughput, runs alternating.
void throughput();

}  // namespace bench::collab
