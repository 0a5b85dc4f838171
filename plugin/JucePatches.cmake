# Mends in JUCE's VST3 client, built from patched copies of the files they touch.
#
# Debian's JUCE 7.0.5 allocates, locks and may wait on the audio thread in
# code compiled into the plug-in (each patch's header says where and why).
# At configure time the patches in juce-patches/ are applied to copies made
# in the build tree; the installed JUCE stays untouched. Patched headers come
# first on the include path of the plug-in and of everything that links it;
# the VST3 wrapper is compiled from its patched copy. Configuration stops when
# a patch no longer applies (another JUCE): check whether that JUCE has the
# fix, then drop the patch or redo it for that JUCE. This file can go with the
# last patch.
#
#   ostrilon_use_patched_juce(<target>)
# applies every patch and builds <target> (and the VST3 wrapper) from the copies.
include_guard(GLOBAL)

set(OSTRILON_JUCE_PATCHES
    vst3-client-bus-mapping-by-reference.patch
    vst3-client-thread-local-initial-exec.patch
    vst3-client-callback-try-lock.patch
    vst3-client-midi-buffer-room.patch)
# Patched headers, reached only through the include path (<juce_module/...>).
set(OSTRILON_JUCE_PATCHED_HEADERS
    juce_audio_processors/format_types/juce_VST3Common.h)
# The VST3 wrapper's source, and the file it is compiled through, so that its
# relative include finds the patched copy.
set(OSTRILON_JUCE_PATCHED_SOURCES
    juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp)

function(ostrilon_use_patched_juce target)
    find_program(OSTRILON_PATCH_PROGRAM patch REQUIRED)
    set(staging "${CMAKE_BINARY_DIR}/juce-patched.staging")
    set(patched "${CMAKE_BINARY_DIR}/juce-patched")
    file(REMOVE_RECURSE "${staging}")
    foreach(file IN LISTS OSTRILON_JUCE_PATCHED_HEADERS OSTRILON_JUCE_PATCHED_SOURCES)
        # configure_file: a changed JUCE file configures again.
        configure_file("${JUCE_MODULES_DIR}/${file}" "${staging}/${file}" COPYONLY)
    endforeach()

    foreach(patchName IN LISTS OSTRILON_JUCE_PATCHES)
        set(patchFile "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/juce-patches/${patchName}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patchFile}")
        # Exact context only (offsets allowed, no fuzz).
        set(patchCommand "${OSTRILON_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch
                         --reject-file=- -p1 -d "${staging}" -i "${patchFile}")
        execute_process(COMMAND ${patchCommand} --dry-run
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR
                "plugin/juce-patches/${patchName} does not apply to the JUCE in ${JUCE_MODULES_DIR} "
                "(JUCE ${JUCE_VERSION}); it was made for JUCE 7.0.5. If this JUCE already has the fix "
                "the patch describes, remove the patch from plugin/juce-patches and its name from "
                "plugin/JucePatches.cmake; otherwise redo the patch for this JUCE.\n${output}")
        endif()
        execute_process(COMMAND ${patchCommand} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "Applying plugin/juce-patches/${patchName} failed:\n${output}")
        endif()
    endforeach()

    # Headers go where the include path finds them, sources where only the
    # wrapper target compiles them. Only changed files are replaced, so
    # configuring again rebuilds nothing.
    foreach(kind HEADERS SOURCES)
        string(TOLOWER "${kind}" folderName)
        foreach(file IN LISTS OSTRILON_JUCE_PATCHED_${kind})
            get_filename_component(folder "${patched}/${folderName}/${file}" DIRECTORY)
            file(MAKE_DIRECTORY "${folder}")
            file(COPY_FILE "${staging}/${file}" "${patched}/${folderName}/${file}" ONLY_IF_DIFFERENT)
        endforeach()
    endforeach()
    file(REMOVE_RECURSE "${staging}")

    target_include_directories(${target} SYSTEM BEFORE PUBLIC "${patched}/headers")

    # JUCE's VST3 wrapper target lists the installed module's source; point it
    # at the copy. The wrapper's own relative includes of files not copied
    # ("../utility/...") reach JUCE's originals through -iquote.
    set(wrapperSource "${patched}/sources/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp$" "${wrapperSource}")
    if(NOT wrapperSource IN_LIST sources)
        message(FATAL_ERROR "JUCE's VST3 wrapper target does not compile ${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp; plugin/JucePatches.cmake needs redoing for this JUCE.")
    endif()
    set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${sources}")
    set_property(SOURCE "${wrapperSource}" APPEND PROPERTY COMPILE_OPTIONS "-iquote${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3")
endfunction()
