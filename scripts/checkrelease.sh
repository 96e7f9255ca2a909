#!/usr/bin/env bash
# Builds the program in Release with warnings as errors: its optimiser inlines more than the tested
# build's and so warns on other code (GCC's -Wrestrict and -Wstringop-* come from there). The tests
# and benchmarks are left out: the tested build compiles them with warnings as errors already, and
# compiling them again would nearly double CI's build time for code no release ships.
# Precompiled headers are off here, so that a source that leans on them for an include it does not
# name fails this build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-releasecheck -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_WERROR=ON \
  -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
cmake --build build-releasecheck --parallel "$(nproc)"
