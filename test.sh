#!/usr/bin/env bash
# Builds what is missing and runs every test: the Release tree (engine,
# processor, editor, game and hosted-bundle tests, the window under Xvfb, and
# a scratch ordinary build of every target without the test seams), the
# unit tests again under AddressSanitizer with UndefinedBehaviorSanitizer and
# under ThreadSanitizer, and the fuzz targets in a clang tree.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_SLOPPINESS=time_macros
jobs="$(nproc)"
summary=$(mktemp)
status=0

run_tree() { # name, targets ("all" or a list), configure options...
    local name="$1"; shift
    local targets="$1"; shift
    cmake -S . -B "build/$name" "$@" >/dev/null
    cmake --build "build/$name" -j"$jobs" --target $targets
    (cd "build/$name" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$jobs") | tee -a "$summary" || status=1
}

run_tree release all -DCMAKE_BUILD_TYPE=Release -DOSTRILON_TEST_SEAMS=ON

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Sanitizer trees: -O1 without debug information keeps their build short.
sanitizer_build=(-DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -DNDEBUG")
# The sanitizer and fuzz trees draw their pictures with the Release tree's program.
artwork=(-DOSTRILON_ARTWORK_GENERATOR="$PWD/build/release/tools/OstrilonArtworkGen_artefacts/Release/OstrilonArtworkGen")
unit_targets="engine_tests plugin_tests plugin_realtime_tests plugin_program_realtime_tests editor_tests artwork_tests game_tests game_window_tests game_shutdown_tests"
run_tree asan "$unit_targets" "${sanitizer_build[@]}" "${artwork[@]}" \
    -DOSTRILON_TEST_SEAMS=ON -DOSTRILON_SANITIZERS="address,undefined" -DCMAKE_CXX_FLAGS="-fno-sanitize-recover=undefined"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
run_tree tsan "$unit_targets" "${sanitizer_build[@]}" "${artwork[@]}" \
    -DOSTRILON_TEST_SEAMS=ON -DOSTRILON_SANITIZERS=thread

# Fuzz tree (clang, libFuzzer): every seed and every input that ever failed,
# then a short run of each reader of outside input (scripts/fuzz.sh runs longer).
source scripts/fuzz-tree.sh
CC=clang CXX=clang++ run_tree fuzz "$fuzz_tree_targets" "${fuzz_tree_options[@]}" "${artwork[@]}"

passed=0; failed=0
while read -r line; do
    if [[ "$line" =~ ([0-9]+)%\ tests\ passed,\ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        failed=$((failed + BASH_REMATCH[2]))
        passed=$((passed + BASH_REMATCH[3] - BASH_REMATCH[2]))
    fi
done < "$summary"
rm -f "$summary"
echo "Total: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$status" -eq 0 ]
