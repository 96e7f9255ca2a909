#!/usr/bin/env bash
# Configures and builds the project into build/ (Ninja, Qt 6 from Debian, Release: the build the
# program ships from and the tests run on): every target, or only the targets named
# (scripts/run.sh builds the program and the demo server and nothing more); --configure only
# configures build/.
# KV_JOBS sets the number of parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
# Warnings fail the build when KV_WERROR=ON (.ci/run sets it) or CI is set, and not by default, so
# that a newer compiler's new warnings do not stop a developer.
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
werror=${KV_WERROR:-$werror}
# KV_PCH=OFF builds the tests and benchmarks without their precompiled headers too (.ci/run sets
# it), so that a source that leans on one for an include it does not name fails the build.
nopch=OFF
if [ "${KV_PCH:-ON}" = OFF ]; then nopch=ON; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_WERROR="$werror" \
  -DCMAKE_DISABLE_PRECOMPILE_HEADERS="$nopch" >/dev/null
if [ "${1:-}" = --configure ]; then exit 0; fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build "${targets[@]}" --parallel "${KV_JOBS:-$(nproc)}"
