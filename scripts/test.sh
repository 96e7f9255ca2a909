#!/usr/bin/env bash
# Installs what the project needs, builds it, fuzzes the packet reader for a short fixed
# time, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
bash scripts/fuzz.sh "${KV_FUZZ_SECONDS:-30}"
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
