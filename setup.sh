#!/usr/bin/env bash
# Installs what the build needs, builds a Release VST3 and installs it into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_SLOPPINESS=time_macros
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DOSTRILON_TEST_SEAMS=OFF
cmake --build build/release --target Ostrilon_VST3 -j"$(nproc)"

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Ostrilon.vst3"
cp -r build/release/plugin/Ostrilon_artefacts/Release/VST3/Ostrilon.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Ostrilon.vst3"
