#!/usr/bin/env bash
# Formats the C++ sources with the project's .clang-format; --check only reports the files
# that drift and fails when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$FORMAT" ]; then
  echo "format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^build')
jobs=$(nproc)
if [ "${1:-}" = "--check" ]; then
  # A few clang-format processes over every file, not one a file: starting one costs more than
  # checking a file. Each drift is printed as "FILE:LINE:COL: error: ..."; the files are taken
  # from those lines, and a failure without such a line is reported as it is.
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  status=0
  printf '%s\0' "${files[@]}" \
    | xargs -0 -n 64 -P "$jobs" "$FORMAT" --dry-run --Werror >"$log" 2>&1 || status=$?
  mapfile -t bad < <(sed -n 's/^\(.*\):[0-9][0-9]*:[0-9][0-9]*: error: .*/\1/p' "$log" | sort -u)
  if [ ${#bad[@]} -gt 0 ]; then
    printf 'format: not formatted: %s\n' "${bad[@]}" >&2
    echo "format: run bash scripts/format.sh" >&2
    exit 1
  fi
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    echo "format: clang-format failed (above)" >&2
    exit 1
  fi
else
  printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$jobs" "$FORMAT" -i
fi
