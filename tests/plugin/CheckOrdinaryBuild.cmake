# Configures the project as an ordinary build does (no options) in a
# scratch folder, fails when that build would have the test seams (which
# let an environment variable redirect the update check), then builds every
# target of it: code that only test builds compile can hide a fault (an
# unused variable is an error in our code) that only an ordinary build meets.
#
#     cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... [-DJOBS=n] [-DARTWORK_GENERATOR=...] -P CheckOrdinaryBuild.cmake
#
# ARTWORK_GENERATOR: an artwork program built elsewhere, used when it exists.
# Its code is the same with or without the seams, so the scratch build need
# not compile it (and JUCE's graphics) again.

if(NOT JOBS)
    set(JOBS 2)
endif()
set(options -DCMAKE_BUILD_TYPE=Release)
if(ARTWORK_GENERATOR AND EXISTS "${ARTWORK_GENERATOR}")
    list(APPEND options "-DOSTRILON_ARTWORK_GENERATOR=${ARTWORK_GENERATOR}")
endif()

file(REMOVE_RECURSE "${SCRATCH_DIR}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${SCRATCH_DIR}" ${options}
    RESULT_VARIABLE result
    OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring an ordinary build failed")
endif()

file(STRINGS "${SCRATCH_DIR}/CMakeCache.txt" seams REGEX "^OSTRILON_TEST_SEAMS:")
# Target-wide definitions stand in flags.make, per-source ones in build.make.
file(GLOB_RECURSE flag_files "${SCRATCH_DIR}/plugin/CMakeFiles/*/flags.make" "${SCRATCH_DIR}/plugin/CMakeFiles/*/build.make")
set(seam_flags "")
foreach(flag_file IN LISTS flag_files)
    file(STRINGS "${flag_file}" lines REGEX "OSTRILON_TEST_SEAMS")
    list(APPEND seam_flags ${lines})
endforeach()

list(LENGTH seam_flags files_with_seams)
if(NOT seams STREQUAL "OSTRILON_TEST_SEAMS:BOOL=OFF" OR NOT flag_files OR files_with_seams GREATER 0)
    file(REMOVE_RECURSE "${SCRATCH_DIR}")
    message(FATAL_ERROR "an ordinary build has the test seams (${seams}; defined in ${files_with_seams} places)")
endif()
message(STATUS "an ordinary build has no test seams")

# Its output shows only when the build fails (ctest --output-on-failure).
execute_process(
    COMMAND "${CMAKE_COMMAND}" --build "${SCRATCH_DIR}" --parallel ${JOBS}
    RESULT_VARIABLE result)
file(REMOVE_RECURSE "${SCRATCH_DIR}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "an ordinary build fails to build")
endif()
message(STATUS "every target of an ordinary build builds")
