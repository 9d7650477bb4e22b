# JUCE comes from JUCE_DIR: a JUCE 8 source tree. scripts/bootstrap fetches one into the user's
# cache and the build scripts pass it on; anyone with JUCE 8 elsewhere can point JUCE_DIR at it.
set(JUCE_DIR "$ENV{JUCE_DIR}" CACHE PATH "JUCE 8 source tree")

# Without one, the tree scripts/bootstrap keeps (it alone knows where).
if(NOT JUCE_DIR AND NOT WIN32)
    execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/bootstrap" --juce-dir
                    OUTPUT_VARIABLE _bootstrap_juce OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _bootstrap_result)
    if(_bootstrap_result EQUAL 0 AND EXISTS "${_bootstrap_juce}/CMakeLists.txt")
        set(JUCE_DIR "${_bootstrap_juce}" CACHE PATH "JUCE 8 source tree" FORCE)
    endif()
endif()

if(NOT EXISTS "${JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No JUCE source tree found. Run scripts/bootstrap, or pass -DJUCE_DIR=/path/to/JUCE (JUCE 8).")
endif()

add_subdirectory("${JUCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)

# Settings every target that compiles JUCE modules shares. Audio file codecs are switched off
# unless a target links the system FLAC and Vorbis libraries itself.
set(VORNHALE_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
