# Read by CTest after the discovered editor tests: tests that need the
# keyboard focus of the X display run alone, so that no window of a test
# running beside them takes it away.
set_tests_properties(RealModalCalls.MenuReturnsTheChosenItemOrZero PROPERTIES RUN_SERIAL TRUE)
