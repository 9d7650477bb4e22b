# A pedal is a definition and an engine: pedal_add_plugin turns a product folder into the plug-in,
# in every format asked for, all from one shared-code library that the product's tests, benchmarks
# and tools link too.
#
#   pedal_add_plugin (<Target>
#       PRODUCT_NAME <name>  COMPANY_NAME <name>  BUNDLE_ID <reverse domain id>
#       MANUFACTURER_CODE <four characters>  PLUGIN_CODE <four characters>  VERSION <x.y.z>
#       LV2_URI <uri, never changed once published>  [LV2_CLASS <the LV2 plug-in class, e.g. DistortionPlugin>]
#       [LV2_MINOR_VERSION <even number, raised when the LV2's ports change; the VERSION's minor by default>]
#       VST3_CATEGORIES <categories...>
#       CLAP_ID <reverse domain id, never changed once published>  CLAP_FEATURES <features...>
#       DEFINITION_HEADER <header, below source/ or the product's folder>
#       DEFINITION_FACTORY <function returning the pedal::PedalDefinition, with its namespace: vornhale::makeVornhaleDefinition>
#       SOURCES <the product's sources>  [RESOURCES <pictures, embedded as BinaryData>]
#       [FORMATS <VST3 LV2 Standalone CLAP>])
#
# Besides <Target> (the shared code) and its format targets it makes <Target>_product, the
# product's own code compiled once, as plug-in code, for the plug-in and for the host-side tools
# and tests that make the product's definition or run its engine (it uses only the JUCE modules that
# plug-ins and hosts share, built alike for both); and PedalProduct.h beside the generated entry
# point, through which a tool makes the product's definition (pedal::makeProductDefinition).

set(PEDAL_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# The JUCE settings every pedal's plug-in has besides VORNHALE_JUCE_DEFINITIONS. The framework, which
# all the plug-ins share, is compiled with them too.
set(PEDAL_PLUGIN_JUCE_DEFINITIONS
    # The standalone app plays through JACK as well as ALSA; JACK's library is opened when used.
    JUCE_JACK=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0)

# The JUCE modules that the plug-ins share but a host compiles with settings of its own (the plug-in
# formats it hosts, its audio codecs): built once for all the pedals' plug-ins. They read which
# forms a plug-in is built in only for AU, AAX and ARA, which no pedal is built for.
pedal_add_juce_module_library(pedal_plugin_juce juce_audio_processors juce_audio_formats)
target_compile_definitions(pedal_plugin_juce PRIVATE ${VORNHALE_JUCE_DEFINITIONS} ${PEDAL_PLUGIN_JUCE_DEFINITIONS})

function(pedal_add_plugin target)
    cmake_parse_arguments(PEDAL ""
        "PRODUCT_NAME;COMPANY_NAME;BUNDLE_ID;MANUFACTURER_CODE;PLUGIN_CODE;VERSION;LV2_URI;LV2_CLASS;LV2_MINOR_VERSION;CLAP_ID;DEFINITION_HEADER;DEFINITION_FACTORY"
        "VST3_CATEGORIES;CLAP_FEATURES;FORMATS;RESOURCES;SOURCES" ${ARGN})

    if(NOT PEDAL_FORMATS)
        set(PEDAL_FORMATS ${VORNHALE_FORMATS})
    endif()
    set(other_forms ${PEDAL_FORMATS})
    list(REMOVE_ITEM other_forms VST3 LV2 Standalone CLAP)
    if(other_forms)
        message(FATAL_ERROR "${target}: ${other_forms}: a pedal is built as VST3, LV2, Standalone or CLAP; "
            "other forms need juce_audio_processors compiled for the plug-in (pedal_plugin_juce)")
    endif()
    # The CLAP is made from the plug-in's shared code by clap-juce-extensions, not by JUCE.
    set(juce_forms ${PEDAL_FORMATS})
    list(REMOVE_ITEM juce_forms CLAP)

    juce_add_plugin(${target}
        PRODUCT_NAME "${PEDAL_PRODUCT_NAME}"
        COMPANY_NAME "${PEDAL_COMPANY_NAME}"
        COMPANY_WEBSITE ""
        COMPANY_EMAIL ""
        BUNDLE_ID ${PEDAL_BUNDLE_ID}
        PLUGIN_MANUFACTURER_CODE ${PEDAL_MANUFACTURER_CODE}
        PLUGIN_CODE ${PEDAL_PLUGIN_CODE}
        VERSION ${PEDAL_VERSION}
        FORMATS ${juce_forms}
        LV2URI ${PEDAL_LV2_URI}
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        VST3_CATEGORIES ${PEDAL_VST3_CATEGORIES}
        COPY_PLUGIN_AFTER_BUILD ${VORNHALE_INSTALL_PLUGIN})

    set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}_generated")
    configure_file("${PEDAL_CMAKE_DIR}/PedalPluginEntry.cpp.in" "${generated}/${target}PluginEntry.cpp" @ONLY)
    configure_file("${PEDAL_CMAKE_DIR}/PedalProduct.h.in" "${generated}/PedalProduct.h" @ONLY)

    add_library(${target}_product OBJECT ${PEDAL_SOURCES})
    pedal_compile_as_plugin_code(${target}_product)
    target_include_directories(${target}_product PUBLIC "${PROJECT_SOURCE_DIR}/source" "${CMAKE_CURRENT_SOURCE_DIR}" "${generated}")
    target_compile_definitions(${target}_product PRIVATE ${VORNHALE_JUCE_DEFINITIONS} ${PEDAL_PLUGIN_JUCE_DEFINITIONS})
    # The framework's DSP sources compile here, into the product's objects.
    target_link_libraries(${target}_product PRIVATE pedal_framework_dsp)
    vornhale_enable_own_target(${target}_product)
    if(VORNHALE_FUZZING)
        target_compile_options(${target}_product PRIVATE -fsanitize=fuzzer-no-link)
    endif()

    if(PEDAL_RESOURCES)
        juce_add_binary_data(${target}Resources HEADER_NAME ${target}Resources.h NAMESPACE BinaryData SOURCES ${PEDAL_RESOURCES})
        set_target_properties(${target}Resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
        target_link_libraries(${target}_product PUBLIC ${target}Resources)
    endif()

    target_sources(${target} PRIVATE "${generated}/${target}PluginEntry.cpp")
    target_link_libraries(${target}
        PRIVATE pedal_framework ${target}_product ${PEDAL_PLUGIN_JUCE_MODULES}
        # The processor's header names clap-juce-extensions' interface, for every form.
        PUBLIC juce::juce_recommended_config_flags clap_juce_extensions)
    pedal_link_juce_module_library(${target} pedal_plugin_juce)
    pedal_link_juce_module_library(${target} pedal_juce_shared)

    vornhale_enable_warnings("${generated}/${target}PluginEntry.cpp")
    if(VORNHALE_FUZZING)
        set_property(SOURCE "${generated}/${target}PluginEntry.cpp" APPEND PROPERTY COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
    endif()

    target_compile_definitions(${target} PUBLIC
        ${VORNHALE_JUCE_DEFINITIONS}
        # Debian's JUCE names the LV2 URI after the plug-in before JUCE's own settings are read;
        # given here, the URI comes first.
        JucePlugin_LV2URI="${PEDAL_LV2_URI}"
        ${PEDAL_PLUGIN_JUCE_DEFINITIONS})
    # LV2 hosts file the plug-in by its class (with the distortions, say); our JUCE patch reads it.
    if(PEDAL_LV2_CLASS)
        target_compile_definitions(${target} PUBLIC JucePlugin_LV2Class="lv2:${PEDAL_LV2_CLASS}")
    endif()
    # A host takes a higher lv2:minorVersion for a plug-in that supersedes the one it has, so a
    # change of the LV2's ports raises it even where the product's version, which the other forms
    # publish, stays.
    if(DEFINED PEDAL_LV2_MINOR_VERSION)
        target_compile_definitions(${target} PUBLIC JucePlugin_LV2MinorVersion=${PEDAL_LV2_MINOR_VERSION})
    endif()

    # Consumers (tests, benchmarks, tools) include the same headers with the same settings the
    # library was compiled with.
    target_include_directories(${target} PUBLIC $<TARGET_PROPERTY:${target}_product,INTERFACE_INCLUDE_DIRECTORIES> "${JUCE_MODULES_DIR}")
    if(PEDAL_RESOURCES)
        target_include_directories(${target} PUBLIC $<TARGET_PROPERTY:${target}Resources,INTERFACE_INCLUDE_DIRECTORIES>)
    endif()

    if(TARGET ${target}_Standalone)
        target_link_libraries(${target}_Standalone PRIVATE pedal_framework_standalone)
        get_target_property(standalone_sources pedal_framework_standalone INTERFACE_SOURCES)
        vornhale_enable_warnings(${standalone_sources})
    endif()

    if(CLAP IN_LIST PEDAL_FORMATS)
        pedal_add_clap(${target} "${generated}" ${PEDAL_CLAP_ID} ${PEDAL_CLAP_FEATURES})
    endif()

    # A sanitized module takes the sanitizer runtime from the host program that loads it, so it
    # must be allowed to leave those symbols undefined (JUCE links modules with --no-undefined).
    if(VORNHALE_SANITIZERS AND TARGET ${target}_VST3)
        target_link_options(${target}_VST3 PRIVATE "-Wl,-z,undefs")
    endif()
endfunction()

# pedal_add_clap (<Target> <generated folder> <CLAP id> <features...>): <Target>_CLAP, the pedal
# as a CLAP, with its factory presets declared to the host's preset browser. The parameters keep
# their own ranges, so that the mode is a whole number in CLAP hosts as in the others.
function(pedal_add_clap target generated clapId)
    if(NOT clapId OR NOT ARGN)
        message(FATAL_ERROR "${target}: a CLAP needs CLAP_ID and CLAP_FEATURES")
    endif()
    clap_juce_extensions_plugin(TARGET ${target}
        CLAP_ID "${clapId}"
        CLAP_FEATURES ${ARGN}
        CLAP_USE_JUCE_PARAMETER_RANGES DISCRETE
        CLAP_SUPPORTS_CUSTOM_FACTORY 1)
    target_sources(${target}_CLAP PRIVATE "${PROJECT_SOURCE_DIR}/source/pedal/clap/PedalClapPresetDiscovery.cpp")
    target_include_directories(${target}_CLAP PRIVATE "${generated}")
    vornhale_enable_warnings("${PROJECT_SOURCE_DIR}/source/pedal/clap/PedalClapPresetDiscovery.cpp")
endfunction()
