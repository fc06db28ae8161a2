#!/usr/bin/env bash
# Installs what is missing, builds, and starts bookloom-convert with the given arguments
# (its help when there are none).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >&2
if [ "$#" -eq 0 ]; then set -- --help; fi
exec build/bin/bookloom-convert "$@"
