#!/usr/bin/env bash
# Builds and runs the benchmarks; the figures in the README come from here.
# Usage: scripts/bench.sh [CORPUS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh xvfb python3
bash scripts/build.sh >/dev/null
build/bin/engine_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
build/bin/settings_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
QT_QPA_PLATFORM=offscreen build/bin/font_dialog_bench --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
QT_QPA_PLATFORM=offscreen build/bin/window_responsiveness 100
bash bench/startup.sh 20
python3 bench/memory_shapes.py build/bin 100
corpus=${1:-../shared/corpus}  # the corpus of real books, when there is one
if [ -f "$corpus/war_and_peace.txt" ]; then
    python3 bench/whole_book.py build/bin "$corpus/war_and_peace.txt" 20
    bash scripts/setup.sh pandoc
    python3 bench/formats.py build/bin "$corpus/war_and_peace.txt" 5
else
    echo "No corpus beside the project: whole-book process timings skipped."
fi
