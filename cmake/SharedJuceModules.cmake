# JUCE compiles a module's sources into every target that links the module: in a build folder with
# two pedals and a host library, each large module was compiled three times over. A module whose
# compiled code is the same whichever pedal or host links it is compiled once here instead, in a
# library of JUCE modules that those targets link: the modules listed below read none of the
# settings in which the targets differ (with JUCE 8.0.6, each one's object file is the same bytes
# whichever of them compiles it). What reads a target's own settings stays with the target: the
# plug-in wrappers, juce_audio_devices (JACK's client is named after the plug-in; the host has no
# JACK), juce_audio_processors and juce_audio_formats (the host's plug-in formats and FLAC; the
# plug-ins share one build of them), and juce_gui_basics where it names the plug-in to the
# platform's accessibility (Windows and macOS).
#
#   pedal_compile_as_plugin_code (<target>)
#       <target> is compiled as a pedal's plug-in code is: against the modules a plug-in links (so
#       that it sees the same set available), position-independent, symbols hidden. It compiles
#       none of JUCE's sources.
#   pedal_add_juce_module_library (<library> <modules...>)
#       An object library, compiled as plug-in code, that compiles these modules' sources.
#   pedal_link_juce_module_library (<target> <library>)
#       <target> links <library> and no longer compiles the library's modules itself.

# Every module's sources compile only in targets whose PEDAL_JUCE_MODULES_ELSEWHERE does not list
# the module.
get_property(juce_module_targets DIRECTORY "${JUCE_DIR}/modules" PROPERTY BUILDSYSTEM_TARGETS)
set(PEDAL_ALL_JUCE_MODULES)
foreach(module IN LISTS juce_module_targets)
    get_target_property(module_path ${module} INTERFACE_JUCE_MODULE_PATH)
    if(NOT module_path)
        continue()
    endif()
    list(APPEND PEDAL_ALL_JUCE_MODULES ${module})
    get_target_property(sources ${module} INTERFACE_SOURCES)
    if(sources)
        list(TRANSFORM sources PREPEND "$<$<NOT:$<IN_LIST:${module},$<TARGET_PROPERTY:PEDAL_JUCE_MODULES_ELSEWHERE>>>:")
        list(TRANSFORM sources APPEND ">")
        set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${sources}")
    endif()
endforeach()

# The modules a pedal's plug-in links.
set(PEDAL_PLUGIN_JUCE_MODULES juce::juce_audio_processors juce::juce_audio_utils juce::juce_dsp juce::juce_gui_basics)

function(pedal_compile_as_plugin_code target)
    target_link_libraries(${target}
        PRIVATE ${PEDAL_PLUGIN_JUCE_MODULES}
        PUBLIC juce::juce_recommended_config_flags)
    set_target_properties(${target} PROPERTIES
        PEDAL_JUCE_MODULES_ELSEWHERE "${PEDAL_ALL_JUCE_MODULES}"
        POSITION_INDEPENDENT_CODE ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

function(pedal_add_juce_module_library library)
    add_library(${library} OBJECT)
    pedal_compile_as_plugin_code(${library})
    set(elsewhere ${PEDAL_ALL_JUCE_MODULES})
    list(REMOVE_ITEM elsewhere ${ARGN})
    set_target_properties(${library} PROPERTIES PEDAL_JUCE_MODULES "${ARGN}" PEDAL_JUCE_MODULES_ELSEWHERE "${elsewhere}")
endfunction()

function(pedal_link_juce_module_library target library)
    get_target_property(modules ${library} PEDAL_JUCE_MODULES)
    set_property(TARGET ${target} APPEND PROPERTY PEDAL_JUCE_MODULES_ELSEWHERE ${modules})
    target_link_libraries(${target} PRIVATE ${library})
endfunction()

# The JUCE that the pedals' plug-ins and the host library share, built with the settings every
# JUCE user here has.
set(shared_modules juce_core juce_events juce_data_structures juce_graphics juce_gui_extra
    juce_audio_basics juce_audio_utils juce_dsp)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND shared_modules juce_gui_basics)
endif()

# The sanitizer builds test our code, not JUCE's: they link the release build's objects of these
# modules, as they link its hosting library, instead of compiling the largest part of JUCE once more
# under each sanitizer. The release build lists its objects in pedal_juce_shared.objects. The
# modules named in VORNHALE_JUCE_SHARED_INSTRUMENTED are compiled all the same: ThreadSanitizer
# must see every thread start, wait and reference count that orders our code's accesses, and JUCE
# keeps those in its core, events and data structures.
set(VORNHALE_JUCE_SHARED_OBJECTS "" CACHE FILEPATH
    "The list of the shared JUCE modules' object files that a release build folder of this project wrote, linked instead of compiling them")
set(VORNHALE_JUCE_SHARED_INSTRUMENTED "" CACHE STRING
    "With VORNHALE_JUCE_SHARED_OBJECTS: the shared JUCE modules to compile here all the same")
if(VORNHALE_JUCE_SHARED_OBJECTS)
    if(NOT EXISTS "${VORNHALE_JUCE_SHARED_OBJECTS}")
        message(FATAL_ERROR "VORNHALE_JUCE_SHARED_OBJECTS: no such file: ${VORNHALE_JUCE_SHARED_OBJECTS}")
    endif()
    file(STRINGS "${VORNHALE_JUCE_SHARED_OBJECTS}" shared_objects)
    add_library(pedal_juce_shared INTERFACE)
    set_target_properties(pedal_juce_shared PROPERTIES PEDAL_JUCE_MODULES "${shared_modules}")
    if(VORNHALE_JUCE_SHARED_INSTRUMENTED)
        foreach(module IN LISTS VORNHALE_JUCE_SHARED_INSTRUMENTED)
            list(FILTER shared_objects EXCLUDE REGEX "/modules/${module}/")
        endforeach()
        pedal_add_juce_module_library(pedal_juce_shared_instrumented ${VORNHALE_JUCE_SHARED_INSTRUMENTED})
        target_compile_definitions(pedal_juce_shared_instrumented PRIVATE ${VORNHALE_JUCE_DEFINITIONS})
        list(APPEND shared_objects $<TARGET_OBJECTS:pedal_juce_shared_instrumented>)
    endif()
    target_sources(pedal_juce_shared INTERFACE ${shared_objects})
else()
    pedal_add_juce_module_library(pedal_juce_shared ${shared_modules})
    target_compile_definitions(pedal_juce_shared PRIVATE ${VORNHALE_JUCE_DEFINITIONS})
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/pedal_juce_shared.objects"
         CONTENT "$<JOIN:$<TARGET_OBJECTS:pedal_juce_shared>,\n>\n")
endif()
