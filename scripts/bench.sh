#!/usr/bin/env bash
# Builds the benchmarks optimised into build-bench/ and runs them; arguments go to the
# benchmark program (e.g. --benchmark_filter=words/1M).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF -DKV_BUILD_APP=OFF >/dev/null
cmake --build build-bench --target bench_dataset --parallel "${KV_JOBS:-$(nproc)}"
exec build-bench/bench/bench_dataset "$@"
