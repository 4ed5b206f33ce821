#!/usr/bin/env bash
# Measures the delay from a line written into report-filter's input to its
# arrival on the output while the input stays open: through a pipe, a
# pseudo-terminal, and into a named file that is followed.  Prints the median
# and the largest delay of each.
#
#   bench/live-latency.sh [LINES]      (default 500 lines each way)
#
# Needs cmake and a C++ compiler; Linux only.  Builds into build-compare/.
set -euo pipefail
source "$(dirname "$0")/timing.sh"
release_build
c++ -std=c++20 -O2 -I"$root/tests/support" -I"$root/filter" \
    -DREPORT_FILTER_PROGRAM="\"$build/report-filter\"" \
    -o "$build/live_latency" "$root/bench/live_latency.cpp" \
    "$root/tests/support/run_program_posix.cpp" "$root/tests/support/posix_launch.cpp"
"$build/live_latency" "${1:-500}"
