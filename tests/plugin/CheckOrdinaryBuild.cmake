# Configures the project as an ordinary build does (no options) in a
# scratch folder and fails when that build would have the test seams, which
# let an environment variable redirect the update check.
#
#     cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -P CheckOrdinaryBuild.cmake

file(REMOVE_RECURSE "${SCRATCH_DIR}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${SCRATCH_DIR}" -DCMAKE_BUILD_TYPE=Release
    RESULT_VARIABLE result
    OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring an ordinary build failed")
endif()

file(STRINGS "${SCRATCH_DIR}/CMakeCache.txt" seams REGEX "^OSTRILON_TEST_SEAMS:")
file(GLOB_RECURSE flag_files "${SCRATCH_DIR}/plugin/CMakeFiles/*/flags.make")
set(seam_flags "")
foreach(flag_file IN LISTS flag_files)
    file(STRINGS "${flag_file}" lines REGEX "OSTRILON_TEST_SEAMS")
    list(APPEND seam_flags ${lines})
endforeach()
file(REMOVE_RECURSE "${SCRATCH_DIR}")

list(LENGTH seam_flags files_with_seams)
if(NOT seams STREQUAL "OSTRILON_TEST_SEAMS:BOOL=OFF" OR NOT flag_files OR files_with_seams GREATER 0)
    message(FATAL_ERROR "an ordinary build has the test seams (${seams}; defined for ${files_with_seams} targets)")
endif()
message(STATUS "an ordinary build has no test seams")
