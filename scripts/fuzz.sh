#!/usr/bin/env bash
# Fuzzes the readers of outside input for longer than test.sh does:
#
#     scripts/fuzz.sh [seconds per target] [target...]
#
# (default 600 seconds; targets: state bank program settings midimap datefile;
# all when none are named). Builds the clang fuzz tree test.sh uses, writes the
# seeds, and runs up to FUZZ_JOBS targets at once (default 3). The corpus
# grows in build/fuzz/fuzz/corpus/<target>; inputs that fail land in
# build/fuzz/fuzz/artifacts/ — copy them into fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-600}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(state bank program settings midimap datefile)

scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_SLOPPINESS=time_macros
# shellcheck source=scripts/fuzz-tree.sh
source scripts/fuzz-tree.sh
CC=clang CXX=clang++ cmake -S . -B build/fuzz "${fuzz_tree_options[@]}" >/dev/null
cmake --build build/fuzz -j"${FUZZ_JOBS:-3}" --target fuzz_write_seeds $(printf 'fuzz_%s ' "${targets[@]}")

cd build/fuzz/fuzz
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
./fuzz_write_seeds seeds
run_target() {
    local name="$1"
    local dictionary=()
    case "$name" in state|settings|midimap) dictionary=(-dict=../../../fuzz/xml.dict) ;; esac
    local regressions=()
    [ -d "../../../fuzz/regressions/$name" ] && regressions=("../../../fuzz/regressions/$name")
    "./fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -detect_leaks=0 -create_missing_dirs=1 \
        -print_final_stats=1 -artifact_prefix="artifacts/$name-" "${dictionary[@]}" \
        "corpus/$name" "seeds/$name" "${regressions[@]}" > "fuzz-$name.log" 2>&1 \
        && echo "$name: no failure in $seconds s" || { echo "$name: FAILED (see build/fuzz/fuzz/fuzz-$name.log)"; return 1; }
}
export -f run_target
export seconds
mkdir -p artifacts
printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-3}" -I{} bash -c 'run_target {}'
