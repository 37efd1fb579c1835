#!/usr/bin/env bash
# Builds and runs the benchmarks: scripts/bench.sh [NAME-REGEX] [MIN-SECONDS-PER-CASE]
#   scripts/bench.sh                 every benchmark, Google Benchmark's default time per case
#   scripts/bench.sh kernel 0.5      benchmarks whose file name matches "kernel", 0.5 s per case
# Debian's Google Benchmark library was built in debug mode and says so in a warning at the top
# of every run; the timings of the project's own code are not affected.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
filter=${1:-.}
min_time=${2:-}
"$root/scripts/build.sh" -DSLIME_BENCH=ON
build=${SLIME_BUILD_DIR:-$root/build}
args=()
[ -n "$min_time" ] && args+=(--benchmark_min_time="$min_time")
status=0
for b in $(find "$build/bench" -type f -executable -name 'bench_*' | sort); do
  [[ $(basename "$b") =~ $filter ]] || continue
  echo "-- $(basename "$b")"
  "$b" "${args[@]}" || status=1
done
exit $status
