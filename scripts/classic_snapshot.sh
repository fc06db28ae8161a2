#!/usr/bin/env bash
# Converts every corpus book in classic mode with answers 0 to 3, with and without a settings
# file, into OUT (pages, standard output and exit status of each run). Run it before and after an
# engine change and compare the two folders with `diff -r`: nothing may differ.
# usage: classic_snapshot.sh OUT [CONVERTER]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$1"
converter="${2:-$here/build/bin/bookloom-convert}"
settings="$here/tests/data/two_books/bookloom.ini"
rm -rf "$out"
mkdir -p "$out"
for corpus in "$here"/../shared/corpus*/; do
    for book in "$corpus"*.txt; do
        name="$(basename "$corpus")-$(basename "$book" .txt)"
        for answer in 0 1 2 3; do
            for style in none ini; do
                run="$out/$name/$answer-$style"
                mkdir -p "$run"
                args=(--answer "$answer" --output "$run/pages")
                if [ "$style" = ini ]; then
                    args+=(--settings "$settings")
                fi
                set +e
                XDG_CONFIG_HOME="$out/.no-user" "$converter" "${args[@]}" "$book" \
                    >"$run/stdout" 2>/dev/null
                echo $? >"$run/status"
                set -e
            done
        done
    done
done
echo "classic snapshot of $(ls "$out" | wc -l) books in $out"
