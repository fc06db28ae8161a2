#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs them side by side for SECONDS each (default 60), starting from seeds made
# of the test fixtures. A finding stops its target with the input saved in build-fuzz/findings/
# and makes this script fail.
# usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash scripts/setup.sh clang libclang-rt-14-dev

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DBOOKLOOM_FUZZ=ON -DBOOKLOOM_ENGINE_ONLY=ON -DBOOKLOOM_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target conversion_fuzzer ini_fuzzer text_fuzzer plan_fuzzer \
    >/dev/null
mkdir -p build-fuzz/findings

# Conversion seeds: the fixture book in each mode (first byte), classic and suggested answers.
seeds=build-fuzz/seeds/conversion
mkdir -p "$seeds" build-fuzz/corpus/conversion
for control in 0 1 2 3; do
    { printf "\\x0${control}2\n"; cat tests/data/two_books/book.txt; } >"$seeds/two_books_$control"
done
printf '\x010\nTitle\n\nCHAPTER 1\n\nThe Start\n\nText.\n' >"$seeds/short_whole_book"
# Heading patterns (control byte 0x11: whole book with a pattern) that hang or crash a backtracking
# matcher: a greedy one on a 40,000-character line, nested quantifiers, 20,000 nested groups.
{ printf '\x110\n^Chapter.*$\nTitle\n\nChapter '; head -c 40000 /dev/zero | tr '\0' x; printf '\n\nText.\n'; } \
    >"$seeds/long_line_pattern"
printf '\x110\n(a+)+$\nTitle\n\naaaaaaaaaaaaaaaaaaaaaaaaaaaa!\n\n(.*)*x\n' >"$seeds/nested_quantifiers"
{ printf '\x110\n'; head -c 20000 /dev/zero | tr '\0' '('; printf a; head -c 20000 /dev/zero | tr '\0' ')'; printf '\nTitle\n\na\n'; } \
    >"$seeds/nested_groups"
# The reading pages (control 4) and the EPUB (control 8) of the example book of every format.
for control in 5 9; do
    { printf "\x0${control}2\n"; cat tests/data/formats/utf8/book.txt; } >"$seeds/formats_$control"
done

# INI seeds: a text, then NUL-separated section, key and value of each change.
seeds=build-fuzz/seeds/ini
mkdir -p "$seeds" build-fuzz/corpus/ini
ini=tests/data/two_books/bookloom.ini
cp "$ini" "$seeds/fixture"
{ cat "$ini"; printf '\x00Body\x00BGColors\x00 Blue \x00font\x00HEADSIZE\x003\x00Convert\x00WholeBook\x001'; } \
    >"$seeds/fixture_changed"
{ cat "$ini"; printf '\x00Bo]dy\x00k\x00v\x00Table\x00t=w\x00v\x00Font\x00 ;c\x00v\x00Table\x00tablewidth\x00a\rb'; } \
    >"$seeds/fixture_refused"
printf '[ body ]\n  bgcolors = Red \n\x00Body\x00BGColors\x00Blue' >"$seeds/spelling"
printf '\xef\xbb\xbf[Body]\r\nBGColors=Red\x00Body\x00Bgtext\x00Black' >"$seeds/mark_crlf"
printf '[A]\nk=1\r\x00S\x00x\x002' >"$seeds/lone_cr"
printf '[Body]\r\na=1\r\n\r\n[Font]\r\nb=2\r\n\x00Body\x00c\x003\x00Extra\x00k\x00"q"' >"$seeds/crlf"
printf '; settings\n[Body]\nBGColors=Red\nodd line\n\n[Table]\ntablewidth=80\n  tableborder = 1  \n\n; fonts\n[Font]\nHeadSize=2\x00Table\x00tableborder\x003\x00Body\x00Bgtext\x00 x' \
    >"$seeds/comments"
printf '[Table]\n\n\n[Body]\n[Table]\ntableborder=9\n\x00table\x00TABLEBORDER\x001\x00Body\x00b\x00"' \
    >"$seeds/duplicates"
printf 'b=1\n[Body]\na=1\n; fonts below\n[Font]\n\x00Body\x00b\x002' >"$seeds/outside_sections"

# Text seeds (first byte: the encoding, 0 for detected; second: the quotation marks' language)
# and plan seeds (first byte: the answer, 5 for the suggested one): the fixture books.
mkdir -p build-fuzz/seeds/text build-fuzz/seeds/plan build-fuzz/corpus/text build-fuzz/corpus/plan
for book in tests/data/formats/*/book.txt tests/data/two_books/book.txt; do
    name="$(basename "$(dirname "$book")")"
    { printf '\x00\x01'; cat "$book"; } >"build-fuzz/seeds/text/$name"
    { printf '\x05'; cat "$book"; } >"build-fuzz/seeds/plan/$name"
done
printf '\x07\x02"Quoted," she said -- \x27twas so -- and \x27quoted\x27 \xe2\x80\x94 yes.\n' \
    >build-fuzz/seeds/text/marks

# target dictionary max_len: runs one target, its log in build-fuzz/<target>.log.
run() {
    local name="$1"
    local started=$SECONDS
    if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "build-fuzz/bin/${name}_fuzzer" "build-fuzz/corpus/$name" "build-fuzz/seeds/$name" \
        -dict="$2" -max_len="$3" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="build-fuzz/findings/$name-" >"build-fuzz/$name.log" 2>&1; then
        local units rate
        units=$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/$name.log")
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "build-fuzz/$name.log")
        echo "${name}_fuzzer: nothing found; $units executions ($rate/s)," \
            "$((SECONDS - started)) s without a finding"
    else
        tail -n 40 "build-fuzz/$name.log"
        echo "${name}_fuzzer: finding after $((SECONDS - started)) s, input saved as" \
            "$(ls -t build-fuzz/findings/"$name"-* 2>/dev/null | head -n 1)" >&2
        return 1
    fi
}

pids=()
run conversion fuzz/conversion.dict 65536 &
pids+=($!)
run ini fuzz/ini.dict 4096 &
pids+=($!)
run text fuzz/conversion.dict 65536 &
pids+=($!)
run plan fuzz/conversion.dict 65536 &
pids+=($!)
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit "$status"
