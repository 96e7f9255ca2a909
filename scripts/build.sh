#!/usr/bin/env bash
# Configures and builds the project into build/ (Ninja, Qt 6 from Debian): every target, or only
# the targets named (scripts/run.sh builds the program and the demo server and nothing more).
# KV_JOBS sets the number of parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
# Warnings fail the build when KV_WERROR=ON (.ci/run sets it) or CI is set, and not by default, so
# that a newer compiler's new warnings do not stop a developer.
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
werror=${KV_WERROR:-$werror}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR="$werror" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build "${targets[@]}" --parallel "${KV_JOBS:-$(nproc)}"
