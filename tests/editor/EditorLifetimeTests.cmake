# Read by CTest after the discovered editor tests: the leak check counts the C
# allocator's bytes in use, which is exact only with its per-thread cache off.
# (CTest ignores properties of a test it does not know, so no check is needed.)
set_tests_properties("EditorTest.OpeningAndClosingFiftyTimesWhileAudioRunsLeaksNothing"
    PROPERTIES ENVIRONMENT "GLIBC_TUNABLES=glibc.malloc.tcache_count=0")
