#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless; then runs the engine's
# tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen

# Headless Chromium opens the pages in the browser tests; clang-format checks the sources. Java
# runs the Nu Html Checker and epubcheck, foliate opens an EPUB under Xvfb (xdotool turns its
# pages, xwd and netpbm save its screen), npm fetches the checker and axe-core.
# npm comes from Debian unless the machine already has one (a Node.js that bundles it conflicts
# with Debian's npm package). python3-icu spells the numbers in the generated books
# (scripts/make_books.py).
node_packages=()
command -v npm >/dev/null || node_packages=(nodejs npm)
bash scripts/setup.sh chromium clang-format default-jre-headless epubcheck foliate xvfb xauth \
    x11-apps netpbm xdotool python3 python3-icu "${node_packages[@]}"
BOOKLOOM_WERROR=ON bash scripts/build.sh
# The Nu Html Checker (vnu.jar, run with Debian's Java), axe-core and the EPUB accessibility
# checker Ace (run in Debian's Chromium: its own browser download is skipped), from the npm
# registry; when they cannot be fetched, the checks that use them are skipped with a message.
if [ ! -f build/tools/node_modules/vnu-jar/build/dist/vnu.jar ] ||
    [ ! -f build/tools/node_modules/axe-core/axe.min.js ] ||
    [ ! -f build/tools/node_modules/.bin/ace-puppeteer ]; then
    mkdir -p build/tools
    npm install --no-audit --no-fund --ignore-scripts --prefix build/tools vnu-jar axe-core \
        @daisy/ace >/dev/null ||
        echo "npm could not install vnu-jar, axe-core and Ace: those checks are skipped" >&2
fi

echo "== engine tests under AddressSanitizer and UndefinedBehaviorSanitizer"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DBOOKLOOM_ENGINE_ONLY=ON -DBOOKLOOM_WERROR=ON \
    -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build build-sanitize -j"$(nproc)" --target engine_tests cli_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize -j"$(nproc)" --output-on-failure

echo "== all tests"
ctest --test-dir build -j"$(nproc)" --output-on-failure

echo "== the eight windows through the accessibility bus"
# Driving windows through the bus depends on timing; a failed walk is tried once more before it
# counts.
timeout 300 bash scripts/accessibility_check.sh build >build/accessibility.log 2>&1 ||
    timeout 300 bash scripts/accessibility_check.sh build >build/accessibility.log 2>&1 ||
    { grep -v "^  " build/accessibility.log | tail -n 20; exit 1; }

echo "== file systems: FAT, exFAT, NTFS through FUSE, ext4, tmpfs, overlay"
bash scripts/filesystems_test.sh build

echo "== fuzz targets, briefly (scripts/fuzz.sh SECONDS for longer runs)"
bash scripts/fuzz.sh 20
