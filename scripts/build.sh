#!/usr/bin/env bash
# Configures and builds the project into build/ (Ninja, Qt 6 from Debian).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)"
