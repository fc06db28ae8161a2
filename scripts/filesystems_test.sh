#!/usr/bin/env bash
# Converts and re-converts a book in all three formats, and saves settings twice, on the file
# systems users have: FAT, exFAT and NTFS through FUSE (as a USB stick is used without the
# kernel's own drivers), ext4, tmpfs and overlay. Each is made in an image file and mounted for the
# run. Needs root and /dev/fuse; without them it says so and skips. A file system that cannot be
# mounted here (no loop device, no overlay in a container) is skipped with a message too.
# usage: scripts/filesystems_test.sh [BUILD_DIR]
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
convert="$PWD/$build/bin/bookloom-convert"
engine_tests="$PWD/$build/bin/engine_tests"
book="$PWD/tests/data/formats/utf8/book.txt"

if [ "$(id -u)" -ne 0 ] || [ ! -c /dev/fuse ]; then
    echo "filesystems_test: skipped: mounting test file systems needs root and /dev/fuse" >&2
    exit 0
fi
for tool in "$convert" "$engine_tests"; do
    [ -x "$tool" ] || { echo "filesystems_test: $tool is not built" >&2; exit 1; }
done
bash scripts/setup.sh dosfstools exfatprogs exfat-fuse fusefat ntfs-3g e2fsprogs >/dev/null

work="$(mktemp -d)"
mounted=()
loops=()
cleanup() {
    for ((n = ${#mounted[@]} - 1; n >= 0; n--)); do
        fusermount -u "${mounted[n]}" 2>/dev/null || umount "${mounted[n]}" 2>/dev/null
    done
    for loop in "${loops[@]}"; do losetup -d "$loop" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "filesystems_test: $1: FAILED: $2" >&2
    failures=$((failures + 1))
}

# The checks on one mounted file system.
check() {
    local name="$1" at="$2"
    mkdir -p "$at/books" || { fail "$name" "cannot make a folder"; return; }
    cp "$book" "$at/books/book.txt"
    local args
    for args in "--answer 2" "--whole-book --answer auto" "--format reading --answer auto" \
        "--format epub --answer auto"; do
        for run in 1 2; do
            # shellcheck disable=SC2086 # the options are words
            if ! "$convert" $args "$at/books/book.txt" >"$work/out" 2>"$work/err"; then
                fail "$name" "$args, run $run: $(grep -v '^Writing\|^Finished\|^Reading\|^Conversion' "$work/err" | head -3)"
            fi
        done
    done
    [ -s "$at/books/book.epub" ] || fail "$name" "no book.epub"
    [ -s "$at/books/Contents.html" ] || fail "$name" "no Contents.html"
    if ls -A "$at/books" | grep -q '^\.bookloom-'; then
        fail "$name" "a temporary was left: $(ls -A "$at/books" | grep '^\.bookloom-')"
    fi
    mkdir -p "$at/settings"
    if ! BOOKLOOM_FILESYSTEM_DIR="$at/settings" "$engine_tests" \
        --gtest_filter=SettingsOnAFileSystem.* >"$work/out" 2>&1; then
        fail "$name" "settings saved twice: $(grep -m3 'Failure\|error' "$work/out")"
    fi
    # Two books whose folders differ only in letter case: one folder where the file system
    # ignores case, so the batch is refused; two folders elsewhere.
    mkdir -p "$at/case"
    cp "$book" "$at/case/Tale.txt"
    cp "$book" "$at/books/tale.txt"
    local expected=0
    touch "$at/case/Probe"
    [ -e "$at/case/probe" ] && expected=2
    rm -f "$at/case/Probe"
    "$convert" --answer auto --output "$at/case/out" "$at/case/Tale.txt" "$at/books/tale.txt" \
        >"$work/out" 2>"$work/err"
    local status=$?
    [ "$status" -eq "$expected" ] ||
        fail "$name" "Tale.txt and tale.txt: status $status, not $expected: $(tail -1 "$work/err")"
    echo "filesystems_test: $name: checked$([ "$expected" -eq 2 ] && echo ', letter case ignored')"
}

# A FUSE file system from an image: NAME MKFS MOUNT [loop] (the mount command takes IMAGE DIR;
# with "loop", the image is given as a loop device, for a driver that wants a block device).
fuse_image() {
    local name="$1" mkfs="$2" mount="$3" loop="${4:-}"
    local image="$work/$name.img" at="$work/$name"
    mkdir -p "$at"
    truncate -s 64M "$image"
    if ! $mkfs "$image" >/dev/null 2>&1; then
        echo "filesystems_test: $name: skipped: $mkfs failed" >&2
        return
    fi
    local source="$image"
    if [ -n "$loop" ]; then
        if ! source="$(losetup -f --show "$image" 2>/dev/null)"; then
            echo "filesystems_test: $name: skipped: no loop device for its driver" >&2
            return
        fi
        loops+=("$source")
    fi
    if ! $mount "$source" "$at" >/dev/null 2>&1; then
        echo "filesystems_test: $name: skipped: it cannot be mounted here" >&2
        return
    fi
    mounted+=("$at")
    check "$name" "$at"
}

fuse_image fat mkfs.fat "fusefat -o rw+"
fuse_image exfat mkfs.exfat mount.exfat-fuse loop
fuse_image ntfs "mkntfs -F -Q" ntfs-3g

# ext4 on a loop device.
mkdir -p "$work/ext4"
truncate -s 64M "$work/ext4.img"
if mkfs.ext4 -q "$work/ext4.img" && mount -o loop "$work/ext4.img" "$work/ext4" 2>/dev/null; then
    mounted+=("$work/ext4")
    check ext4 "$work/ext4"
else
    echo "filesystems_test: ext4: skipped: no loop device can be mounted here" >&2
fi

mkdir -p "$work/tmpfs"
if mount -t tmpfs -o size=64m tmpfs "$work/tmpfs" 2>/dev/null; then
    mounted+=("$work/tmpfs")
    check tmpfs "$work/tmpfs"
else
    echo "filesystems_test: tmpfs: skipped: it cannot be mounted here" >&2
fi

mkdir -p "$work/lower" "$work/upper" "$work/ovl-work" "$work/overlay"
cp "$book" "$work/lower/in-lower.txt"
if mount -t overlay overlay -o "lowerdir=$work/lower,upperdir=$work/upper,workdir=$work/ovl-work" \
    "$work/overlay" 2>/dev/null; then
    mounted+=("$work/overlay")
    check overlay "$work/overlay"
else
    echo "filesystems_test: overlay: skipped: it cannot be mounted here" >&2
fi

if [ "$failures" -gt 0 ]; then
    echo "filesystems_test: $failures failures" >&2
    exit 1
fi
echo "filesystems_test: every file system mounted here passed"
