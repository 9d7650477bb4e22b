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
pedal_add_juce_module_library(pedal_juce_shared ${shared_modules})
target_compile_definitions(pedal_juce_shared PRIVATE ${VORNHALE_JUCE_DEFINITIONS})
