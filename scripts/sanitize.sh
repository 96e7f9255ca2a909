#!/usr/bin/env bash
# Builds the table engine and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/ and runs them, the random view test for STEPS steps a case (default 20000) and
# the stateful test of the engine (fuzz/) for KV_DATASET_STATE_STEPS seeded steps (default 30000);
# the first report of either fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
steps=${1:-20000}
# A warning is an error here too, but for the bounds checks: the sanitizers' instrumentation makes
# GCC see out-of-bounds reads and writes that are not there (-Warray-bounds on QByteArray's empty
# buffer in Qt's own headers), so those stay warnings; the tested build makes every one an error.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
falsebounds="-Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=stringop-overread"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON -DKV_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$sanitize $falsebounds" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
# Only the engine and the tests of its label: the rest of the program is not built here.
mapfile -t tests < <(ctest --test-dir build-sanitize -N -L '^dataset$' | sed -n 's/^ *Test *#[0-9]*: *//p')
if [ "${#tests[@]}" -eq 0 ]; then
  echo "sanitize: no tests carry the dataset label" >&2
  exit 1
fi
targets=(--target kv_dataset)
for t in "${tests[@]}"; do targets+=(--target "$t"); done
cmake --build build-sanitize "${targets[@]}" --parallel "$(nproc)"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
export KV_VIEWS_RANDOM_STEPS="$steps"
export KV_DATASET_STATE_STEPS="${KV_DATASET_STATE_STEPS:-30000}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
ctest --test-dir build-sanitize -L '^dataset$' --verbose --parallel "$(nproc)" >"$log" 2>&1 || status=$?
# A report that did not stop its test (one from a child process, say) fails the run all the same.
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log"; then
  cat "$log"
  echo "sanitize: a sanitizer reported an error (above)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$log"
  exit "$status"
fi
# How the random test's views took its changes, the stateful test's figures, and the summary.
sed -n -e 's/^.*QINFO *: *TestDataSetViews::/  /p' -e 's/^[0-9]*: dataset state: /  state: /p' \
  -e '/tests passed/,$p' "$log"
