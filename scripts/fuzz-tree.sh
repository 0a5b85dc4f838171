# The clang fuzz tree (build/fuzz): its configure options and the targets it
# builds. Sourced by test.sh and scripts/fuzz.sh; configure with CC=clang CXX=clang++.
# shellcheck disable=SC2034
fuzz_tree_options=(
    -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -gline-tables-only -DNDEBUG"
    -DOSTRILON_FUZZ=ON -DOSTRILON_TEST_SEAMS=ON -DOSTRILON_SANITIZERS="address,undefined"
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined"
)
fuzz_tree_targets="fuzz_write_seeds fuzz_state fuzz_bank fuzz_program fuzz_settings fuzz_midimap fuzz_datefile"
