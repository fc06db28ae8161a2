#!/usr/bin/env bash
# Installs the Debian packages the build needs, and any packages named as arguments (the test
# command adds what its tests use), when any is missing.
set -euo pipefail

packages=(g++ cmake make pkg-config libre2-dev libzip-dev zlib1g-dev nettle-dev libicu-dev libgtest-dev libgmock-dev
    libbenchmark-dev qt6-base-dev fonts-dejavu-core fonts-liberation desktop-file-utils appstream "$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ "${#missing[@]}" -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages: ${missing[*]}. Run this as root to install them." >&2
        exit 1
    fi
    echo "Installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
