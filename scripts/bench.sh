#!/usr/bin/env bash
# Builds and runs the benchmarks; the figures in the README come from here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
build/bin/engine_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
build/bin/settings_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
QT_QPA_PLATFORM=offscreen build/bin/font_dialog_bench --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
bash bench/startup.sh 20
