#!/usr/bin/env bash
# Installs a built tree into a temporary prefix with `cmake --install` and checks the result:
# every file an installation must hold, the desktop entry and the AppStream metainfo pass their
# validators, the icons have their sizes, and the installed program finds its help file.
# Usage: package_test.sh BUILD_DIR
# Exits 77 (skipped) when a validator is missing.
set -euo pipefail

build=${1:?usage: package_test.sh BUILD_DIR}
app_id=org.bookloom.bookloom

for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is missing (Debian packages desktop-file-utils, appstream)"
        exit 77
    fi
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
fail() {
    echo "FAILED: $*" >&2
    status=1
}

expected=(
    bin/bookloom
    bin/bookloom-convert
    share/bookloom/bookloom.HLP
    share/bookloom/sample-book.txt
    "share/applications/$app_id.desktop"
    "share/metainfo/$app_id.metainfo.xml"
    share/icons/hicolor/scalable/apps/bookloom.svg
    share/man/man1/bookloom.1.gz
    share/man/man1/bookloom-convert.1.gz
    share/doc/bookloom/copyright
    share/doc/bookloom/changelog.gz
)
for size in 16 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/bookloom.png")
done
for file in "${expected[@]}"; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for program in bin/bookloom bin/bookloom-convert; do
    [ -x "$prefix/$program" ] || fail "$program is not executable"
done

# Nothing the program looks for beside itself is left in bin.
unexpected=$(find "$prefix/bin" -type f ! -name bookloom ! -name bookloom-convert)
[ -z "$unexpected" ] || fail "unexpected files in bin: $unexpected"

desktop-file-validate "$prefix/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" ||
    fail "the AppStream metainfo does not validate"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_side() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4, $7 * 256 + $8 }'
}
for size in 16 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/bookloom.png"
    [ -f "$png" ] || continue
    [ "$(png_side "$png")" = "$size $size" ] || fail "$png is $(png_side "$png"), not $size x $size"
done

for page in bookloom.1.gz bookloom-convert.1.gz; do
    gzip -t "$prefix/share/man/man1/$page" || fail "$page is not a sound gzip file"
    # The check lintian makes: the formatter has nothing to say about the page.
    if command -v man >/dev/null; then
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
            "$prefix/share/man/man1/$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$page: $warnings"
    fi
done

# The installed command line runs from its new home, and converts the installed sample book with
# settings from the user's configuration folder (none here: the default style).
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cp "$prefix/share/bookloom/sample-book.txt" "$work/"
if ! XDG_CONFIG_HOME="$work/config" "$prefix/bin/bookloom-convert" --answer 1 \
    "$work/sample-book.txt" >"$work/out" 2>"$work/err"; then
    fail "the installed bookloom-convert did not convert the sample book: $(cat "$work/err")"
fi
grep -qx Contents.html "$work/out" || fail "the installed bookloom-convert wrote no contents page"

[ "$status" -eq 0 ] && echo "installation complete: ${#expected[@]} files checked"
exit "$status"
