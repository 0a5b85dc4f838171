# A JUCE console application that loads the built bundle through JUCE's own
# VST3 hosting, as a host would, with its GoogleTest cases discovered by CTest.
#   ostrilon_add_bundle_host_program(<target> <product name>
#       SOURCES <our sources, compiled with the warnings>...
#       [TEST_PROPERTIES <extra CTest properties for every discovered test>...])
include_guard(GLOBAL)

# JUCE's modules for every such program, compiled once into one library
# rather than into each program (they differ only in our own sources).
add_library(ostrilon_bundle_host_juce STATIC)
target_link_libraries(ostrilon_bundle_host_juce
    PRIVATE juce::juce_audio_processors
    PUBLIC juce::juce_recommended_config_flags)
target_compile_definitions(ostrilon_bundle_host_juce
    PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_USE_CURL=0
        JUCE_WEB_BROWSER=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STANDALONE_APPLICATION=1
    INTERFACE
        $<TARGET_PROPERTY:ostrilon_bundle_host_juce,COMPILE_DEFINITIONS>)
target_include_directories(ostrilon_bundle_host_juce
    INTERFACE $<TARGET_PROPERTY:ostrilon_bundle_host_juce,INCLUDE_DIRECTORIES>)

function(ostrilon_add_bundle_host_program target productName)
    cmake_parse_arguments(PARSE_ARGV 2 program "" "" "SOURCES;TEST_PROPERTIES")
    juce_add_console_app(${target} PRODUCT_NAME "${productName}")
    target_sources(${target} PRIVATE ${program_SOURCES})
    set_source_files_properties(${program_SOURCES} PROPERTIES COMPILE_OPTIONS "${OSTRILON_WARNINGS}")
    target_include_directories(${target} SYSTEM PRIVATE ${JUCE_MODULES_DIR}
        ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)
    get_target_property(bundle Ostrilon_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
    target_compile_definitions(${target} PRIVATE OSTRILON_BUNDLE_PATH="${bundle}")
    target_link_libraries(${target} PRIVATE
        ostrilon_bundle_host_juce
        GTest::gtest)
    add_dependencies(${target} Ostrilon_VST3)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${program_TEST_PROPERTIES})
endfunction()
