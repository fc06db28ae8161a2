#!/usr/bin/env bash
# Builds into build/ (Release): everything, or only the targets named as arguments (with what they
# need), e.g. bash scripts/build.sh bookloom bookloom-convert
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The test command sets BOOKLOOM_WERROR=ON, so a warning fails it.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBOOKLOOM_WERROR="${BOOKLOOM_WERROR:-OFF}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
