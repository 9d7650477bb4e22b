# A pedal's command-line tools, each built for one product, from whose definition it takes the
# product. The tools' sources are libraries of sources (tools/), compiled into each product's tool;
# the tools land in the build folder's tools/. The sanitizer builds make only the render tool, which
# their tests run; the release build compiles the others.

# pedal_add_editor_snapshot (<Target> <command>): renders the product's real editor to a PNG
# without a host or a display, from the plug-in's shared code.
function(pedal_add_editor_snapshot target command)
    if(VORNHALE_SANITIZERS)
        return()
    endif()
    add_executable(${command})
    set_target_properties(${command} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")
    target_link_libraries(${command} PRIVATE ${target} pedal_editor_snapshot_tool pedal_tool_common)
    vornhale_enable_own_target(${command})
endfunction()

# pedal_add_render_tool (<Target> <command>): renders audio files through the built plug-in the way
# a host does, and writes the product's factory presets and demo. Everything but main() is the
# library <command>_core, which the tests drive directly.
function(pedal_add_render_tool target command)
    add_library(${command}_core STATIC)
    target_link_libraries(${command}_core
        PUBLIC vornhale_juce_host ${CMAKE_DL_LIBS}
        PRIVATE pedal_render_tool pedal_tool_common ${target}_product)
    target_include_directories(${command}_core PUBLIC
        $<TARGET_PROPERTY:pedal_render_tool,INTERFACE_INCLUDE_DIRECTORIES>
        $<TARGET_PROPERTY:pedal_tool_common,INTERFACE_INCLUDE_DIRECTORIES>
        $<TARGET_PROPERTY:${target}_product,INTERFACE_INCLUDE_DIRECTORIES>)
    vornhale_enable_own_target(${command}_core)

    # The VST3 installed with the command (../lib/vst3 from its folder, as the package lays it out)
    # is the default plug-in, then the VST3 this build makes, then a copy in ~/.vst3.
    target_compile_definitions(${command}_core PRIVATE
        PEDAL_BUILT_BUNDLE="$<GENEX_EVAL:$<TARGET_PROPERTY:${target}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
    target_compile_definitions(${command}_core PUBLIC PEDAL_COMMAND_NAME="${command}"
        PEDAL_COMMAND_VERSION="$<TARGET_PROPERTY:${target},JUCE_VERSION>")

    add_executable(${command})
    set_target_properties(${command} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")
    target_link_libraries(${command} PRIVATE ${command}_core pedal_render_tool_main)
    vornhale_enable_own_target(${command})
endfunction()

# pedal_add_preset_report (<render command> <command>): measures every factory preset of the
# render tool's product on guitar, bass and drum phrases with an EBU R128 loudness meter, and
# prints the table docs/presets.md shows.
function(pedal_add_preset_report renderCommand command)
    if(VORNHALE_SANITIZERS)
        return()
    endif()
    add_executable(${command})
    set_target_properties(${command} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")
    target_link_libraries(${command} PRIVATE ${renderCommand}_core pedal_preset_report_tool)
    vornhale_enable_own_target(${command})
endfunction()
