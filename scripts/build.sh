#!/usr/bin/env bash
# Builds everything into build/ (Release).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The test command sets BOOKLOOM_WERROR=ON, so a warning fails it.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBOOKLOOM_WERROR="${BOOKLOOM_WERROR:-OFF}" >/dev/null
cmake --build build -j"$(nproc)"
