#!/usr/bin/env bash
# Installs what is needed, builds the driver, the client and the tracer
# simulator, and traces one shape from the simulated tracer with `lumetra
# trace`, which saves the picture as shape.png in the current directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j "$(nproc)" lumetra ondex tracersim
exec bash scripts/lumetra-demo.sh
