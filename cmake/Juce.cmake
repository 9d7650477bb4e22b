# JUCE comes from JUCE_DIR: a JUCE 8 source tree. scripts/bootstrap fetches one into the user's
# cache and the build scripts pass it on; anyone with JUCE 8 elsewhere can point JUCE_DIR at it.
set(JUCE_DIR "$ENV{JUCE_DIR}" CACHE PATH "JUCE 8 source tree")

if(NOT JUCE_DIR)
    # The same cache folder as scripts/bootstrap uses.
    if(NOT "$ENV{VORNHALE_CACHE}" STREQUAL "")
        set(_cache "$ENV{VORNHALE_CACHE}")
    elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(_cache "$ENV{XDG_CACHE_HOME}/vornhale")
    else()
        set(_cache "$ENV{HOME}/.cache/vornhale")
    endif()
    set(_default_juce "${_cache}/juce-8.0.6+ds")
    if(EXISTS "${_default_juce}/CMakeLists.txt")
        set(JUCE_DIR "${_default_juce}" CACHE PATH "JUCE 8 source tree" FORCE)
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
