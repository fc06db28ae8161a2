#!/usr/bin/env bash
# Times the desktop program from start to its first painted main window, over repeated runs.
# Usage: bench/startup.sh [RUNS]   (uses Xvfb when it is installed, else the offscreen platform)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
program=build/bin/bookloom
if command -v Xvfb >/dev/null 2>&1 && [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display and writes its number once it accepts clients.
    ready=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$ready" >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb; rm -f "$ready"' EXIT
    for _ in $(seq 100); do
        [ -s "$ready" ] && break
        kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
        sleep 0.05
    done
    [ -s "$ready" ] || { echo "Xvfb gave no display" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$ready")"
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
