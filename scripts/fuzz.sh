#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each for SECONDS (default 60), starting from seeds made of the test
# fixtures. A finding stops the run with its input saved in build-fuzz/findings/.
# usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash scripts/setup.sh clang libclang-rt-14-dev

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DBOOKLOOM_FUZZ=ON -DBOOKLOOM_ENGINE_ONLY=ON -DBOOKLOOM_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target conversion_fuzzer

# Seeds: the fixture book in each mode (first byte), classic and suggested answers.
seeds=build-fuzz/seeds/conversion
mkdir -p "$seeds" build-fuzz/corpus/conversion build-fuzz/findings
for control in 0 1 2 3; do
    { printf "\\x0${control}2\n"; cat tests/data/two_books/book.txt; } >"$seeds/two_books_$control"
done
printf '\x010\nTitle\n\nCHAPTER 1\n\nThe Start\n\nText.\n' >"$seeds/short_whole_book"

log=build-fuzz/conversion.log
if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    build-fuzz/bin/conversion_fuzzer build-fuzz/corpus/conversion "$seeds" \
    -dict=fuzz/conversion.dict -max_len=65536 -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/ >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "conversion_fuzzer: finding saved in build-fuzz/findings/" >&2
    exit 1
fi
echo "conversion_fuzzer: nothing found in $seconds s"
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' "$log"
