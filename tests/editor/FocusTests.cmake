# Read by CTest after the discovered editor tests: tests that need the
# keyboard focus of the X display run alone, so that no window of a test
# running beside them takes it away. Value-parameterised tests carry their
# parameter's bytes in their names, so they are picked from the discovered
# list by pattern rather than named.
set(focus_test_patterns
    "^RealModalCalls\\.MenuReturnsTheChosenItemOrZero$"
    "^Label/RenameTest\\."
    "^ProgramControlsTest\\.ProgramChangeWhileTypingDropsTheTypedName$"
    "^AboutScreenOnEditor\\.ASecondPressIntoTheCornerBringsTheOpenGameToTheFront$"
    "^AboutScreenInTheEditor\\.GameWindowOutlivesTheEditorAndTheProcessor$")

foreach(focus_test IN LISTS editor_tests_TESTS)
    foreach(pattern IN LISTS focus_test_patterns)
        if(focus_test MATCHES "${pattern}")
            set_tests_properties("${focus_test}" PROPERTIES RUN_SERIAL TRUE)
        endif()
    endforeach()
endforeach()
