#!/usr/bin/env bash
# Installs what is needed, builds the driver, its command-line host and the
# tracer simulator, and traces one shape from the simulated tracer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j "$(nproc)" ondex tracersim
exec bash scripts/demo.sh
