#!/usr/bin/env bash
# Builds the libFuzzer target of the packet reader with clang and runs it for N seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
werror=${KV_WERROR:-$werror}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKV_FUZZ=ON -DKV_BUILD_APP=OFF \
  -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR="$werror" >/dev/null
cmake --build build-fuzz --target fuzz_packetreader --parallel "$(nproc)"
work=$(mktemp -d)
cp fuzz/corpus/* "$work"/ 2>/dev/null || true
# No single allocation may pass 64 MB: inputs are far smaller, and the reader holds little more
# than a packet's own size (the target checks that bound itself).
./build-fuzz/fuzz/fuzz_packetreader -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=64 \
  -print_final_stats=1 "$work" 2>&1 | tail -n 12
rm -rf "$work"
