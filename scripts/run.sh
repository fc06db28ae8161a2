#!/usr/bin/env bash
# Installs what is missing, builds, and starts bookloom. With arguments it runs the
# command-line converter instead: bash scripts/run.sh --answer 2 book.txt
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the two programs: the tests and benchmarks are the test command's to build.
bash scripts/build.sh bookloom bookloom-convert >&2
if [ "$#" -gt 0 ]; then
    exec build/bin/bookloom-convert "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "bookloom needs a desktop session to show its window (no DISPLAY is set)." >&2
    echo "Without one, try: xvfb-run build/bin/bookloom, or use build/bin/bookloom-convert." >&2
    exit 1
fi
exec build/bin/bookloom
