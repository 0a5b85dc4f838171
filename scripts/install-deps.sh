#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Skips apt
# when everything is present already.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache git patch
    juce-modules-source libcurl4-openssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core
    python3
    # outside XML is checked with expat; the fuzz tree is built with clang and libFuzzer
    libexpat1-dev clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
