#!/usr/bin/env bash
# Times the desktop program from start to its first painted main window, over repeated runs.
# Usage: bench/startup.sh [RUNS]   (uses Xvfb when it is installed, else the offscreen platform)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
program=build/bin/bookloom
if command -v Xvfb >/dev/null 2>&1 && [ -z "${DISPLAY:-}" ]; then
    Xvfb :97 -screen 0 1280x800x24 >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb' EXIT
    sleep 1
    export DISPLAY=:97
elif [ -z "${DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
fi
"$program" --quit-after-paint >/dev/null 2>&1  # warm the file cache
times=()
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$program" --quit-after-paint >/dev/null 2>&1
    times+=($(( ($(date +%s%N) - start) / 1000 )))
done
printf '%s\n' "${times[@]}" | sort -n | awk -v runs="$runs" '
    { t[NR] = $1; sum += $1 }
    END { printf "start-up to a painted main window over %d runs: median %.1f ms, best %.1f ms, mean %.1f ms\n",
          runs, t[int((NR + 1) / 2)] / 1000, t[1] / 1000, sum / NR / 1000 }'
